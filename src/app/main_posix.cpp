// The POSIX entry point: the arguments joined by spaces are the command tail.
#include "app/run_tool.h"
#include "console/console.h"

int main(int argc, char* argv[]) {
  initConsole();
  const std::string tail = joinArguments(argc, argv);
  const int exitCode = runTool(trimSpaces(tail), posixHost);
  closeConsole();
  return exitCode;
}
