#include "analysis/analysis.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

RunPosition findRun(std::string_view name, int n) {
  int counter = 0;
  std::size_t i = 0;
  const std::size_t size = name.size();
  while (i < size) {
    if (!isDigit(name[i])) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < size && isDigit(name[i])) ++i;
    if (++counter == n) return {begin, i};
  }
  return {};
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
  bool inRun = false;
  for (char c : name) {
    const bool digit = isDigit(c);
    if (digit && !inRun) ++count;
    inRun = digit;
  }
  return count;
}
