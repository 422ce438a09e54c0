// The POSIX entry point: the arguments after the program's name, read by the POSIX grammar.
#include <string>
#include <vector>

#include "app/run_tool.h"
#include "console/console.h"

int main(int argc, char* argv[]) {
  initConsole();
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int exitCode = runTool(readArgumentList(arguments), posixHost);
  closeConsole();
  return exitCode;
}
