// The POSIX entry point: the arguments after the program's name, read by the POSIX grammar.
#include "app/heap_setup.h"
#include "app/run_tool.h"
#include "console/console.h"

int main(int argc, char* argv[]) {
  setUpHeap();
  initConsole();
  const int exitCode = runTool({argv + (argc > 0 ? 1 : 0), argv + argc}, posixHost);
  closeConsole();
  return exitCode;
}
