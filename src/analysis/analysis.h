// Sequence analysis: the digit runs of a name, the ordered name set, and the gap scan that
// reports each depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/name_list.h"
#include "analysis/number.h"
#include "analysis/prefix_fold.h"
#include "report/options.h"

class PageSummary;

// Where the nth digit run of a name lies: [begin, end). begin == end when there is none.
struct RunPosition {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool found() const { return end > begin; }
};

// The digits of a run: 0 to 9 only, never the digits of other scripts.
inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The first digit run that starts at or after `from`; not found when there is none. Inline:
// the name set calls it for every run of millions of names.
inline RunPosition nextRun(std::string_view name, std::size_t from) {
  std::size_t i = from;
  while (i < name.size() && !isAsciiDigit(name[i])) ++i;
  const std::size_t begin = i;
  while (i < name.size() && isAsciiDigit(name[i])) ++i;
  return {begin, i};
}

// n counts from 1.
RunPosition findRun(std::string_view name, int n);

// The nth run of decimal digits of the name, leading zeros included; empty when the name has
// fewer than n runs.
std::string_view digitRun(std::string_view name, int n);

// The bytes before the first digit of the nth run; empty when the run starts the name and
// when the name has fewer than n runs.
std::string_view textBeforeRun(std::string_view name, int n);

// The number of digit runs in the name.
int depthCount(std::string_view name);

// The most names a name set holds: the sort numbers them with 32 bits.
inline constexpr std::uint64_t mostNames = std::uint64_t{1} << 32;

// Drops the names without digits, pads every number of a depth to that depth's width and
// sorts. Returns the largest depth count; 0 when no name is left. Pure. At most mostNames
// names.
int buildNameSet(NameList& names, PrefixFolding folding = PrefixFolding::codePage437);

// The name order: bytes compared with a to z taken as A to Z, and the letters the sequence
// prefixes fold (so that names of one sequence stand together in number order), the shorter
// first where one is the beginning of the other; names equal under that order by their raw
// bytes.
bool nameOrderLess(std::string_view a, std::string_view b, PrefixFolding folding);

// Writes the totals line of a name set and, in HTML mode, the opening span.
void writeTotalsLine(std::size_t nameCount, int maxDepth, const Options& options);

// buildNameSet, then writeTotalsLine when a name is left. Returns the largest depth count; 0
// (with nothing written: the caller says so) when no name is left.
int prepareNames(NameList& names, const Options& options,
                 PrefixFolding folding = PrefixFolding::codePage437);

// The sequences of the depths reported, added up: what a tree's summary counts.
struct SequenceTally {
  std::uint64_t sequences = 0;
  Number missing = 0;
};

// What reportDepth needs to know about the run besides the names.
struct DepthContext {
  int maxDepth = 1;
  std::string_view folderPart;  // as shown to the user
  Options options;
  PrefixFolding folding = PrefixFolding::codePage437;
  SequenceTally* tally = nullptr;  // where given, every sequence reported is counted in it
  // On an HTML page: the summary, and the folder's place in the run (PageSummary::addFolder).
  // The depth's lines then get their strips and the anchors that the summary links to.
  PageSummary* page = nullptr;
  int pageFolder = 0;
};

enum class DepthOutcome { goOn, stopped };

// Reports one depth of the sorted name set (depth counts from 1), polling the keyboard as it
// walks. A key press writes "^C" and answers stopped; the depth's report is then not written.
DepthOutcome reportDepth(const NameList& names, int depth, const DepthContext& context);

// Reports depths 1 to context.maxDepth in turn, as reportDepth does. The depths of a large name
// set without a page are scanned at once on threads, each in pieces on threads of its own, and
// written in depth order: the same bytes.
DepthOutcome reportDepths(const NameList& names, const DepthContext& context);
