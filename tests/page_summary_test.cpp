/*
 * Builds page summaries from made-up gap figures and checks the HTML that write() sends to the
 * recording console. A summary is filled in a fixed order: startTable, then for each folder
 * addFolder, whose returned number goes into the line ids, then that folder's addDepth calls. The
 * helpers make the figures and pull the gap links back out of the recorded page.
 */
#include "report/page_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/recording_console.h"

namespace {

// A depth's figures with gaps of the given sizes, found in this order in sequences 0, 1, ...
DepthFigures depthWith(int folder, int depth, const std::vector<int>& sizes) {
  DepthFigures figures;
  figures.depth = depth;
  for (const int size : sizes) {
    // Counted before the gap is made, so the sequence's index from 0 is sequences - 1, and each
    // size stands for one sequence with one gap.
    ++figures.sequences;
    ++figures.withGaps;
    figures.missing += size;
    LargeGap gap{size, lineId(folder, depth, figures.sequences - 1), folder, figures.sequences - 1};
    if (isAmongLargest(figures, gap.size)) addLargeGap(figures, gap);
  }
  return figures;
}

// The links of the summary's largest gaps, in the order written.
std::vector<std::string> linksWritten(const PageSummary& summary) {
  // Clears what an earlier write left, so the links found come from this write alone.
  resetRecording();
  summary.write();
  const std::string& page = recording().report.bytes;
  std::vector<std::string> links;
  for (std::size_t at = page.find("<li><a href=\"#"); at != std::string::npos;
       at = page.find("<li><a href=\"#", at + 1)) {
    // The searched text is 14 characters long, so the id starts there and runs to the closing
    // quote.
    const std::size_t start = at + 14;
    links.push_back(page.substr(start, page.find('"', start) - start));
  }
  return links;
}

}  // namespace

TEST(PageSummary, KeepsTheFiveLargestGapsTheEarlierFirstAmongEqualOnes) {
  PageSummary summary;
  summary.startTable("one/", false);
  const int folder = summary.addFolder(40);
  summary.addDepth(depthWith(folder, 1, {1, 3, 1, 7, 3, 1, 2}));
  // Size 7 comes first, then the two 3s in sequence order, then 2. Of the three gaps of size 1
  // only s0 still fits; s2 and s5 drop out.
  EXPECT_EQ(linksWritten(summary),
            (std::vector<std::string>{"f1d1s3", "f1d1s1", "f1d1s4", "f1d1s6", "f1d1s0"}));
}

TEST(PageSummary, AddsUpTheDepthsOfATreesFolders) {
  PageSummary summary;
  summary.startTable("tree/", true);
  const int first = summary.addFolder(10);
  summary.addDepth(depthWith(first, 2, {4, 1}));
  summary.addDepth(depthWith(first, 1, {2}));
  const int second = summary.addFolder(5);
  summary.addDepth(depthWith(second, 1, {2, 5, 1, 1, 1}));
  resetRecording();
  summary.write();
  const std::string page = recording().report.bytes;
  EXPECT_NE(page.find("<caption>tree/: 15 files in 2 folders</caption>"), std::string::npos);
  // Depth 1 before depth 2, whatever order the folders had them in.
  const std::size_t depth1 = page.find(
      "<tr><td class=\"n\">1</td><td class=\"n\">6</td>"
      "<td class=\"n\">6</td><td class=\"n\">12</td>");
  const std::size_t depth2 = page.find(
      "<tr><td class=\"n\">2</td><td class=\"n\">2</td>"
      "<td class=\"n\">2</td><td class=\"n\">5</td>");
  ASSERT_NE(depth1, std::string::npos) << page;
  ASSERT_NE(depth2, std::string::npos) << page;
  EXPECT_LT(depth1, depth2);
  // The limit of five holds for each depth: depth 1 has six gaps and loses f2d1s4, the last of
  // size 1, while f1d2s0 follows the smaller gaps of depth 1 despite its size 4.
  EXPECT_EQ(linksWritten(summary), (std::vector<std::string>{"f2d1s1", "f1d1s0", "f2d1s0", "f2d1s2",
                                                             "f2d1s3", "f1d2s0", "f1d2s1"}));
}
