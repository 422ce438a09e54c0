#include <algorithm>
#include <cstring>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/name_set_builder.h"
#include "analysis/run_on_threads.h"
#include "console/console.h"

namespace {

// The number of significant digits of a run: its length without leading zeros, at least 1.
std::size_t significantDigits(std::string_view run) {
  const std::size_t firstNonZero = run.find_first_not_of('0');
  return firstNonZero == std::string_view::npos ? 1 : run.size() - firstNonZero;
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

}  // namespace

void DepthWidths::take(std::string_view name) {
  std::size_t depth = 0;
  std::size_t runBytes = 0;
  for (RunPosition run = nextRun(name, 0); run.found(); run = nextRun(name, run.end)) {
    const std::size_t length = run.end - run.begin;
    if (depth == depths.size()) depths.push_back({1, 0, length, length});
    Depth& at = depths[depth];
    at.width = std::max(at.width, significantDigits(name.substr(run.begin, length)));
    at.shortestRun = std::min(at.shortestRun, length);
    at.longestRun = std::max(at.longestRun, length);
    ++at.runs;
    runBytes += length;
    ++depth;
  }
  if (depth > 0) {
    ++namesWithDigits;
    bytesOutsideRuns += name.size() - runBytes;
  } else {
    bytesWithoutDigits += name.size();
  }
}

void DepthWidths::add(const DepthWidths& other) {
  if (depths.size() < other.depths.size()) {
    depths.resize(other.depths.size(), {1, 0, SIZE_MAX, 0});
  }
  for (std::size_t d = 0; d < other.depths.size(); ++d) {
    const Depth& theirs = other.depths[d];
    Depth& ours = depths[d];
    ours.width = std::max(ours.width, theirs.width);
    ours.runs += theirs.runs;
    ours.shortestRun = std::min(ours.shortestRun, theirs.shortestRun);
    ours.longestRun = std::max(ours.longestRun, theirs.longestRun);
  }
  namesWithDigits += other.namesWithDigits;
  bytesOutsideRuns += other.bytesOutsideRuns;
  bytesWithoutDigits += other.bytesWithoutDigits;
}

NameSetBuilder::NameSetBuilder(PrefixFolding folding) : sort_(folding) {}

void NameSetBuilder::takePiece(const NamePiece& piece) {
  PieceWidths widths;
  widths.piece = piece.first() / NameList::pieceNames;
  for (std::size_t i = 0; i < piece.size(); ++i) widths.widths.take(piece[i]);
  sort_.sortPiece(piece);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (taken_.size() <= widths.piece) taken_.resize(widths.piece + 1, false);
  taken_[widths.piece] = true;
  pieces_.push_back(std::move(widths));
}

int NameSetBuilder::finish(NameList& names) {
  // The pieces not taken yet: all of them for a list that was complete before, the last for a
  // list taken piece by piece as it was listed.
  std::vector<std::size_t> left;
  for (std::size_t k = 0; k < names.pieceCount(); ++k) {
    if (k >= taken_.size() || !taken_[k]) left.push_back(k);
  }
  const unsigned threads = names.pieceCount() > 1 ? workThreads() : 1;
  runOnThreads(threads, left.size(), [&](std::size_t i) { takePiece(names.piece(left[i])); });

  DepthWidths all;
  for (const PieceWidths& piece : pieces_) all.add(piece.widths);
  if (all.namesWithDigits == 0) {
    names.showInOrder({});
    return 0;
  }
  NameOrder order = sort_.merge(threads);
  padNumbers(names, all, threads);
  names.showInOrder(std::move(order));
  return static_cast<int>(all.depths.size());
}

void NameSetBuilder::padNumbers(NameList& names, const DepthWidths& all, unsigned threads) {
  std::vector<std::size_t> widths;
  for (const DepthWidths::Depth& depth : all.depths) widths.push_back(depth.width);
  runOnThreads(threads, pieces_.size(), [&](std::size_t i) {
    const PieceWidths& piece = pieces_[i];
    const DepthWidths& own = piece.widths;
    bool haveTheirWidth = true;  // the piece's numbers are as wide as their depths are
    bool noShorter = true;       // none is narrower than its depth
    std::size_t paddedBytes = own.bytesOutsideRuns + own.bytesWithoutDigits;
    for (std::size_t d = 0; d < own.depths.size(); ++d) {
      const DepthWidths::Depth& depth = own.depths[d];
      haveTheirWidth = haveTheirWidth && depth.shortestRun == widths[d] && depth.longestRun == widths[d];
      noShorter = noShorter && depth.shortestRun >= widths[d];
      paddedBytes += depth.runs * widths[d];
    }
    // A series whose numbers all have the same width, the common case, is left as it is;
    // numbers padded to more digits than the largest has (frame_0001 to frame_0240) only lose
    // zeros, in place; only a piece where some number gains zeros is written anew.
    if (haveTheirWidth) return;
    names.rewritePiece(piece.piece, noShorter, paddedBytes,
                       [&widths](std::string_view name, char* out) {
                         return writePadded(name, widths, out);
                       });
  });
}

bool nameOrderLess(std::string_view a, std::string_view b, PrefixFolding folding) {
  // Folding the letters the prefixes fold, not only a to z: "Übung2" between "übung1" and
  // "übung3", else the sequence would be read as 2, 1, 3 and report gaps that aren't there.
  const int folded = compareFolded(a, b, folding);
  if (folded != 0) return folded < 0;
  return a < b;  // string_view compares bytes as unsigned values
}

int buildNameSet(NameList& names, PrefixFolding folding) {
  NameSetBuilder builder(folding);
  return builder.finish(names);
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
