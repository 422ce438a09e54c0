/*
 * Checks that one depth of a name list can be scanned in separate pieces and still give the text,
 * colours and tallies of a single scan. Names go through nameSetOf into a list, DepthView opens
 * one depth of it, and the tests compare either the chosen cuts or the rendered result of the
 * joined pieces. Rendered output lands in one shared recording, so it is reset before each
 * rendering and read before the next reset.
 */
#include "analysis/depth_pieces.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "report/render.h"
#include "support/recording_console.h"

namespace {

// All names are added before buildNameSet runs on the list; its result, the last depth the tests
// scan, goes out through maxDepth.
NameList nameSetOf(const std::vector<std::string>& listed, int& maxDepth) {
  NameList names;
  for (const std::string& name : listed) names.add(name);
  maxDepth = buildNameSet(names);
  return names;
}

// Every sequence line shown, each marker as its colour: the report's text, in full.
const Options allLines{false, true};

// A depth of a name set, searched or carried from depth 1.
struct DepthView {
  // A carried view opens at depth 1 and reaches the wanted depth through next(), two steps for
  // depth 3, while a searched one is opened at that depth directly.
  DepthView(const NameList& names, int depth, bool carried)
      : view(carried ? DepthNames::carried(names, 1, PrefixFolding::codePage437)
                     : DepthNames::searched(names, depth, PrefixFolding::codePage437)) {
    while (view.depth() < depth) view = view.next();
  }
  DepthNames view;
};

}  // namespace

TEST(DepthPieces, CutsOnlyWhereAScanStartsAfreshOrAfterAGap) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    int depth;
    std::size_t pieces;
    std::vector<std::string> cuts;  // the names the pieces begin with; those in a sequence marked
    std::vector<bool> inSequence;
  };
  // The number of pieces is a request that the names may not allow. Eight names in four pieces
  // make stripes of two, and only a6 a7 follows a gap, so one cut comes back and two pieces
  // remain. A cut may also fall inside a stripe: a5 a7 is cut at a7, after the missing 6. The
  // first piece's start is not listed.
  const Case cases[] = {
      {"an unbroken run stays whole", {"a1", "a2", "a3", "a4", "a5", "a6"}, 1, 3, {}, {}},
      {"a gap in the stripe",
       {"a1", "a2", "a3", "a4", "a6", "a7", "a8", "a9"},
       1,
       4,
       {"a6"},
       {true}},
      {"a sequence beginning", {"a1", "a2", "b1", "b2"}, 1, 2, {"b1"}, {false}},
      {"a repeated number is no gap", {"a1.x", "a1.y", "a2.x", "a2.y"}, 1, 4, {}, {}},
      {"after a name without the run",
       {"v1_1", "v1_2", "v2", "v3_1", "v3_2"},
       2,
       2,
       {"v3_1"},
       {false}},
      {"stripes without a cut join the one before",
       {"a1", "a2", "a3", "a4", "a5", "a7"},
       1,
       3,
       {"a7"},
       {true}},
  };
  for (const Case& c : cases) {
    for (const bool carried : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (carried ? ", carried" : ", searched"));
      int maxDepth = 0;
      const NameList names = nameSetOf(c.names, maxDepth);
      const DepthView depth(names, c.depth, carried);
      const std::vector<PieceCut> cuts = findPieceCuts(depth.view, c.pieces, 2);
      std::vector<std::string> at;
      std::vector<bool> inSequence;
      for (const PieceCut& cut : cuts) {
        // A cut holds a position in the view, so its name has to come from that same view.
        at.emplace_back(depth.view.name(cut.at));
        inSequence.push_back(cut.inSequence);
      }
      EXPECT_EQ(at, c.cuts);
      EXPECT_EQ(inSequence, c.inSequence);
    }
  }
}

TEST(DepthPieces, JoinsPiecesIntoTheReportOfOneScan) {
  // With one more digit this straddles the 64-bit limit: an appended 5 gives 18446744073709551615,
  // the largest value that fits, and a 6 no longer fits. From the appended 9 to the 10 even the
  // count of missing numbers is past 64 bits.
  const std::string big = "1844674407370955161";
  struct Case {
    const char* what;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"a sequence cut at gaps", {"a1", "a2", "a3", "a5", "a6", "a9", "a10", "a14", "a15"}},
      {"gaps of one number", {"a1", "a3", "a5", "a7", "a9", "a11", "a13"}},
      {"runs without a gap around the cuts",
       {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a9", "a10", "a11", "a12", "a13", "a14"}},
      {"sequences that end at the cuts", {"a1", "a3", "b1", "b2", "c4", "c6", "d1", "d5"}},
      {"names without the run around the cuts",
       {"s1_f1", "s1_f3", "s1", "s2", "s2_f1", "s2_f2", "s2_f4", "s3", "s4_f2", "s4_f5", "s5"}},
      {"repeated numbers", {"a1.jpg", "a1.png", "a3.jpg", "a3.png", "a4.jpg", "a6.png", "a6.tif"}},
      {"numbers past 64 bits",
       {"t" + big + "3", "t" + big + "5", "t" + big + "6", "t" + big + "9", "t" + big + "10"}},
      {"several depths",
       {"s1_f1", "s1_f2", "s1_f4", "s2_f1", "s2_f3", "s4_f1", "s4_f2", "s4_f5", "s7_f9"}},
      {"prefixes equal only folded",
       {"IMG1", "img3", "Img4", "iMg6", "imG9", "\x81x1", "\x9ax3", "\x81X5", "\x9aX6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int maxDepth = 0;
    const NameList names = nameSetOf(c.names, maxDepth);
    for (int depth = 1; depth <= maxDepth; ++depth) {
      SCOPED_TRACE("depth " + std::to_string(depth));
      SequenceTally single;
      DepthContext context{maxDepth, "C:\\pics\\", allLines, PrefixFolding::codePage437, &single};
      resetRecording();
      reportDepth(names, depth, context);
      const std::string expected = recordedWithColours();
      if (expected.empty()) continue;  // a depth that tells nothing is not scanned
      // The tally of the single scan is the reference below, so the scans in pieces must not reach
      // it.
      context.tally = nullptr;
      // Without every line, the text of the lines shown is that of the whole report with the
      // complete sequences' lines left out as it is written.
      const std::atomic<bool> stop{false};
      DepthLines whole;
      ASSERT_TRUE(scanInPieces(DepthView(names, depth, false).view, context, 1, 1, stop, whole));
      resetRecording();
      renderDepthReport(whole.report, Options{});
      const std::string expectedShown = recordedWithColours();
      for (const bool carried : {false, true}) {
        const DepthView view(names, depth, carried);
        // Seven pieces are more than the five names of the 64-bit case, and names.size() asks for
        // one name a piece.
        for (const std::size_t pieces :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, names.size()}) {
          SCOPED_TRACE(std::to_string(pieces) + " pieces" + (carried ? ", carried" : ""));
          // With all false, complete sequences are already unwanted during the scan, yet the
          // tallies must still equal those of the full scan.
          for (const bool all : {true, false}) {
            context.options = all ? allLines : Options{};
            DepthLines lines;
            ASSERT_TRUE(scanInPieces(view.view, context, pieces, 3, stop, lines));
            resetRecording();
            renderDepthReport(lines.report, context.options);
            EXPECT_EQ(recordedWithColours(), all ? expected : expectedShown);
            EXPECT_EQ(lines.sequences, single.sequences);
            EXPECT_EQ(lines.missing, single.missing);
          }
        }
      }
    }
  }
}

TEST(DepthPieces, StopsWhenAskedTo) {
  int maxDepth = 0;
  const NameList names = nameSetOf({"a1", "a3", "a5", "b1", "b4"}, maxDepth);
  const DepthContext context{maxDepth, "", allLines, PrefixFolding::codePage437};
  // Set before the scan begins, so the outcome doesn't depend on timing; only the false result is
  // checked, not what lines then holds.
  const std::atomic<bool> stop{true};
  DepthLines lines;
  EXPECT_FALSE(scanInPieces(DepthView(names, 1, false).view, context, 3, 2, stop, lines));
}
