// One name as a scan of a depth sees it: the text before its run at that depth, the run, and
// the text after it.
#pragma once

#include <string_view>

#include "analysis/analysis.h"
#include "analysis/prefix_fold.h"

struct NameAtDepth {
  std::string_view prefix;
  std::string_view run;
  std::string_view rest;
  bool takesPart() const { return !run.empty(); }
};

inline NameAtDepth lookAt(std::string_view name, int depth) {
  const RunPosition run = findRun(name, depth);
  if (!run.found()) return {};
  return {name.substr(0, run.begin), name.substr(run.begin, run.end - run.begin),
          name.substr(run.end)};
}

// lookAt for a name after the first of a sequence, which takes part only when its beginning
// equals the sequence's prefix. Folding changes letters only, so such a name has the same runs
// before that point as the first name: its run at this depth can only start right there, and
// the name need not be searched for it.
inline NameAtDepth lookAtAfterPrefix(std::string_view name, std::string_view prefix,
                                     PrefixFolding folding) {
  const std::size_t begin = prefix.size();
  if (name.size() <= begin || !isAsciiDigit(name[begin])) return {};
  if (!prefixesEqual(name.substr(0, begin), prefix, folding)) return {};
  const RunPosition run = nextRun(name, begin);
  return {name.substr(0, begin), name.substr(begin, run.end - begin), name.substr(run.end)};
}
