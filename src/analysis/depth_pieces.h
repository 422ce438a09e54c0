// One depth's report built in pieces on threads: the depth's names are cut where the state of
// a scan is known from the two names around the cut, each piece is scanned on its own, and the
// pieces are joined into the report that one scan of the whole depth builds, byte for byte.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/depth_names.h"
#include "analysis/number.h"
#include "report/markers.h"

// Where a piece begins: at entry `at` of the depth (0 < at < the entry count). Either a name
// without a run at the depth comes before it, or a sequence begins there, or (inSequence) it
// goes on with the sequence of the entry before it after a gap.
struct PieceCut {
  std::size_t at = 0;
  bool inSequence = false;
};

// The cuts of the names into at most `pieces` pieces, in rising order: the first cut at or
// after the start of each of `pieces` stripes of the same length, where that stripe has one
// (an unbroken run of numbers has none, and the stripes it spans become one piece). Searched
// on up to `threads` threads.
std::vector<PieceCut> findPieceCuts(const DepthNames& names, std::size_t pieces,
                                    unsigned threads);

// One depth's report: the header and the sequence lines, and what they count.
struct DepthLines {
  DepthReport report;
  std::uint64_t sequences = 0;
  Number missing = 0;
};

// Builds the report of a depth that is reported into `lines`, as one scan of the whole depth
// would, in up to `pieces` pieces on up to `threads` threads. Each piece looks at `stop` at the
// start of each sequence and after each gap: false when it was set, and `lines` is then not
// complete. Throws std::bad_alloc when memory runs out on any of the threads.
bool scanInPieces(const DepthNames& names, const DepthContext& context, std::size_t pieces,
                  unsigned threads, const std::atomic<bool>& stop, DepthLines& lines);
