#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/name_sort.h"
#include "analysis/work_threads.h"
#include "console/console.h"

namespace {

// The number of significant digits of a run: its length without leading zeros, at least 1.
std::size_t significantDigits(std::string_view run) {
  const std::size_t firstNonZero = run.find_first_not_of('0');
  return firstNonZero == std::string_view::npos ? 1 : run.size() - firstNonZero;
}

struct DepthWidths {
  std::vector<std::size_t> widths;  // index 0 is depth 1: the most significant digits of its runs
  std::size_t paddedBytes = 0;      // the bytes of the names with digits once padded
  std::size_t namesWithoutDigits = 0;
  bool runsHaveTheirWidth = true;  // every run is exactly as long as its depth's width
  bool runsAreNoShorter = true;    // no run is shorter than its depth's width
  // The list in stripes, each with what its names with digits take once padded, so that
  // the stripes can be padded into a new list at once.
  struct Stripe {
    std::size_t first = 0;  // the index of its first name
    std::size_t last = 0;   // the index after its last name
    std::size_t keptNames = 0;
    std::size_t paddedBytes = 0;
  };
  std::vector<Stripe> stripes;
};

// What the runs of digits of some names are like, depth by depth (index 0 is depth 1).
struct RunTally {
  std::vector<std::size_t> widths;  // the most significant digits of a depth's runs, at least 1
  std::vector<std::size_t> runCounts;
  std::vector<std::size_t> shortestRuns;
  std::vector<std::size_t> longestRuns;
  std::size_t bytesOutsideRuns = 0;  // of the names with digits
  std::size_t namesWithoutDigits = 0;

  void take(std::string_view name) {
    std::size_t depth = 0;
    std::size_t runBytes = 0;
    for (RunPosition run = nextRun(name, 0); run.found(); run = nextRun(name, run.end)) {
      const std::size_t length = run.end - run.begin;
      if (depth == widths.size()) {
        widths.push_back(1);
        runCounts.push_back(0);
        shortestRuns.push_back(length);
        longestRuns.push_back(length);
      }
      widths[depth] = std::max(widths[depth], significantDigits(name.substr(run.begin, length)));
      shortestRuns[depth] = std::min(shortestRuns[depth], length);
      longestRuns[depth] = std::max(longestRuns[depth], length);
      ++runCounts[depth];
      runBytes += length;
      ++depth;
    }
    if (depth > 0) {
      bytesOutsideRuns += name.size() - runBytes;
    } else {
      ++namesWithoutDigits;
    }
  }

  // Adds the tally of other names.
  void add(const RunTally& other) {
    for (std::size_t d = 0; d < other.widths.size(); ++d) {
      if (d == widths.size()) {
        widths.push_back(other.widths[d]);
        runCounts.push_back(other.runCounts[d]);
        shortestRuns.push_back(other.shortestRuns[d]);
        longestRuns.push_back(other.longestRuns[d]);
        continue;
      }
      widths[d] = std::max(widths[d], other.widths[d]);
      runCounts[d] += other.runCounts[d];
      shortestRuns[d] = std::min(shortestRuns[d], other.shortestRuns[d]);
      longestRuns[d] = std::max(longestRuns[d], other.longestRuns[d]);
    }
    bytesOutsideRuns += other.bytesOutsideRuns;
    namesWithoutDigits += other.namesWithoutDigits;
  }
};

// The bytes of a tally's names with digits once each run is as wide as its depth.
std::size_t paddedBytes(const RunTally& tally, const std::vector<std::size_t>& widths) {
  std::size_t bytes = tally.bytesOutsideRuns;
  for (std::size_t d = 0; d < tally.runCounts.size(); ++d) bytes += tally.runCounts[d] * widths[d];
  return bytes;
}

// The runs of a large list are tallied in stripes, one per thread, and the tallies added up.
DepthWidths depthWidths(const NameList& names) {
  const unsigned threads = threadsFor(names.size());
  const Stripes stripes{names.size(), threads};
  std::vector<RunTally> tallies(threads);
  runOnThreads(threads, threads, [&](std::size_t t) {
    // Each thread tallies into its own object and hands it over at the end: the tallies side
    // by side in one vector would share cache lines that every name updates.
    RunTally tally;
    for (std::size_t n = stripes.begin(t); n < stripes.end(t); ++n) tally.take(names[n]);
    tallies[t] = std::move(tally);
  });
  RunTally all;
  for (const RunTally& tally : tallies) all.add(tally);

  DepthWidths result;
  result.widths = all.widths;
  result.namesWithoutDigits = all.namesWithoutDigits;
  const std::vector<std::size_t>& widths = result.widths;
  // Every run becomes exactly its depth's width.
  result.paddedBytes = paddedBytes(all, widths);
  for (std::size_t d = 0; d < widths.size(); ++d) {
    result.runsHaveTheirWidth = result.runsHaveTheirWidth && all.shortestRuns[d] == widths[d] &&
                                all.longestRuns[d] == widths[d];
    result.runsAreNoShorter = result.runsAreNoShorter && all.shortestRuns[d] >= widths[d];
  }
  for (std::size_t t = 0; t < tallies.size(); ++t) {
    const std::size_t first = stripes.begin(t);
    const std::size_t last = stripes.end(t);
    const std::size_t kept = last - first - tallies[t].namesWithoutDigits;
    result.stripes.push_back({first, last, kept, paddedBytes(tallies[t], widths)});
  }
  return result;
}

// Writes the name at `out` with every run rewritten to its value with leading zeros up to
// its depth's width and returns its length, or NameList::dropped for a name without digits.
// `out` may also lie within the name's own bytes, at or before them, when no run of the name
// is shorter than its width: every piece is then written at or before the place it is read
// from, and after it is read.
std::size_t writePadded(std::string_view name, const std::vector<std::size_t>& widths, char* out) {
  char* write = out;
  const auto copy = [&write](const char* from, std::size_t count) {
    std::memmove(write, from, count);
    write += count;
  };
  std::size_t depth = 0;
  std::size_t textStart = 0;
  for (RunPosition run = nextRun(name, 0); run.found(); run = nextRun(name, run.end)) {
    copy(name.data() + textStart, run.begin - textStart);
    const std::size_t significant = significantDigits(name.substr(run.begin, run.end - run.begin));
    const std::size_t zeros = widths[depth] - significant;
    std::memset(write, '0', zeros);
    write += zeros;
    copy(name.data() + run.end - significant, significant);
    textStart = run.end;
    ++depth;
  }
  if (depth == 0) return NameList::dropped;
  copy(name.data() + textStart, name.size() - textStart);
  return static_cast<std::size_t>(write - out);
}

// Rewrites every run to its value with leading zeros up to its depth's width, and drops the
// names without digits. All depths are padded in one pass: padding one run never moves
// another run to a different depth.
void padNumbers(NameList& names, const DepthWidths& depthWidths) {
  // A series whose numbers all have the same width, the common case, is left as it is.
  if (depthWidths.runsHaveTheirWidth && depthWidths.namesWithoutDigits == 0) return;
  const std::vector<std::size_t>& widths = depthWidths.widths;
  // Numbers padded to more digits than the largest has (frame_0001 to frame_0240) only lose
  // zeros, and the names of a list too small for threads are rewritten in place. A large
  // list is written anew on the threads: the second list costs fresh memory, but less than
  // the sort takes next.
  if (depthWidths.runsAreNoShorter && depthWidths.stripes.size() == 1) {
    names.rewriteShorter(
        [&widths](std::string_view name, char* out) { return writePadded(name, widths, out); });
    return;
  }
  // A new list of the exact size, each stripe written on a thread of its own at the place
  // the stripes before it end: growing a buffer of millions of names copies all of them.
  const std::vector<DepthWidths::Stripe>& stripes = depthWidths.stripes;
  std::vector<std::size_t> firstKept(stripes.size() + 1, 0);
  std::vector<std::size_t> firstByte(stripes.size() + 1, 0);
  for (std::size_t s = 0; s < stripes.size(); ++s) {
    firstKept[s + 1] = firstKept[s] + stripes[s].keptNames;
    firstByte[s + 1] = firstByte[s] + stripes[s].paddedBytes;
  }
  NameList padded;
  padded.makeRoomForStripes(firstKept.back(), firstByte.back());
  runOnThreads(static_cast<unsigned>(stripes.size()), stripes.size(), [&](std::size_t s) {
    padded.writeStripe(
        names, stripes[s].first, stripes[s].last, firstKept[s], firstByte[s],
        [&widths](std::string_view name, char* out) { return writePadded(name, widths, out); });
  });
  padded.finishStripes();
  names.swap(padded);
}

void sortNames(NameList& names, PrefixFolding folding) { names.reorder(nameOrder(names, folding)); }

}  // namespace

bool nameOrderLess(std::string_view a, std::string_view b, PrefixFolding folding) {
  // Folding the letters the prefixes fold, not only a to z: "Übung2" between "übung1" and
  // "übung3", else the sequence would be read as 2, 1, 3 and report gaps that aren't there.
  const int folded = compareFolded(a, b, folding);
  if (folded != 0) return folded < 0;
  return a < b;  // string_view compares bytes as unsigned values
}

int buildNameSet(NameList& names, PrefixFolding folding) {
  // Names without digits add no width, so the widths can be taken before they are dropped.
  const DepthWidths widths = depthWidths(names);
  padNumbers(names, widths);
  if (names.empty()) return 0;
  sortNames(names, folding);
  return static_cast<int>(widths.widths.size());
}

void writeTotalsLine(std::size_t nameCount, int maxDepth, const Options& options) {
  writeText(numberText(static_cast<std::int64_t>(nameCount)));
  writeText(" FILES BELONGING TO ONE OR MORE SEQUENCES");
  if (maxDepth >= 2) {
    writeText(" IN ");
    writeText(numberText(maxDepth));
    writeText(" DEPTHS");
  }
  writeLineEnd();
  if (options.htmlPage) {
    // A page keeps its line ends, and the report's first line follows the totals line there.
    writeText("<span style='color:black'>");
  } else if (options.htmlOutput) {
    writeText("<br><span style='color:black'>");
    writeLineEnd();
  }
}

int prepareNames(NameList& names, const Options& options, PrefixFolding folding) {
  const int maxDepth = buildNameSet(names, folding);
  if (maxDepth > 0) writeTotalsLine(names.size(), maxDepth, options);
  return maxDepth;
}
