/*
 * Answers questions about a name's digit runs by walking it from the start with nextRun, each
 * search resuming where the last run ended.
 */
#include "analysis/analysis.h"

RunPosition findRun(std::string_view name, int n) {
  RunPosition run = nextRun(name, 0);
  for (int counter = 1; counter < n && run.found(); ++counter) run = nextRun(name, run.end);
  // A failed search gives {size, size}, turned here into {0, 0}: in "a01b2", n = 2 gives {4, 5}, n
  // = 3 gives {0, 0}.
  return run.found() ? run : RunPosition{};
}

std::string_view digitRun(std::string_view name, int n) {
  const RunPosition run = findRun(name, n);
  return name.substr(run.begin, run.end - run.begin);
}

std::string_view textBeforeRun(std::string_view name, int n) {
  const RunPosition run = findRun(name, n);
  return run.found() ? name.substr(0, run.begin) : std::string_view();
}

int depthCount(std::string_view name) {
  int count = 0;
  // A found run ends past its begin, so each step moves on and the loop ends.
  for (RunPosition run = nextRun(name, 0); run.found(); run = nextRun(name, run.end)) ++count;
  return count;
}
