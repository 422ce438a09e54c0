/*
 * Checks that three ways of putting complete sequences into a report render alike when complete
 * lines are not listed. Each set of names passes through the reader and the line writer once per
 * way, and the fully written form sets the expected text. The encoded reports are then compared by
 * line count and size.
 */
#include "report/sequence_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/depth_names.h"
#include "analysis/sequence_reader.h"
#include "report/render.h"
#include "support/recording_console.h"

namespace {

// Depth 1 of the names, its lines written as the gap scan writes them, header first.
DepthReport depthReport(const std::vector<std::string>& listed, CompleteLines complete) {
  NameList names;
  for (const std::string& name : listed) names.add(name);
  const int maxDepth = buildNameSet(names);
  const DepthNames depth = DepthNames::searched(names, 1, PrefixFolding::codePage437);
  DepthReport body;
  SequenceLineWriter writer(body, "C:\\pics\\", complete);
  SequenceReader reader(depth);
  SeriesHead head;
  NumberSpan span;
  std::uint64_t sequences = 0;
  // Steps other than a sequence are passed over. A sequence's spans are all taken before its
  // totals end the line.
  while (!reader.atEnd()) {
    if (reader.next(head) != SequenceReader::Step::sequence) continue;
    writer.begin(head);
    while (reader.nextSpan(span)) writer.add(span);
    writer.end(reader.totals());
    ++sequences;
  }
  // The header needs the number of sequences, known only after the loop, so it is built apart and
  // put in front.
  DepthReport header;
  addDepthHeader(header, sequences, 1, maxDepth);
  body.prepend(header);
  return body;
}

std::string rendered(const DepthReport& report, const Options& options) {
  resetRecording();
  renderDepthReport(report, options);
  return recordedWithColours();
}

std::size_t lineCount(const DepthReport& report) {
  // Starts at 1 because the text after the last break counts as a line, even when empty: two
  // breaks make three lines.
  std::size_t lines = 1;
  const std::string_view text = report.encoded();
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

}  // namespace

TEST(SequenceLine, MarksCompleteLinesAsTheRendererLeavesThemOut) {
  const std::vector<std::vector<std::string>> nameSets = {
      {"a1", "a2", "b1", "b3"},
      {"a1", "a3", "b1", "c1", "c2", "d1", "d4", "e5", "f7", "f8"},
      {"a1", "a2", "b1"},
      {"a1", "a3", "b2", "b5"},
      {"x1", "x2", "x4", "y9"},
  };
  // The second field, listAll, is false in each: with it set, complete lines would be shown and
  // the forms need not agree.
  const Options shown[] = {Options{false, false}, Options{true, false},
                           Options{false, false, false, true}};
  for (const std::vector<std::string>& names : nameSets) {
    SCOPED_TRACE(names.front() + " .. " + names.back());
    const DepthReport written = depthReport(names, CompleteLines::written);
    const DepthReport markedEach = depthReport(names, CompleteLines::markedEach);
    const DepthReport marked = depthReport(names, CompleteLines::marked);
    for (const Options& options : shown) {
      const std::string expected = rendered(written, options);
      EXPECT_EQ(rendered(markedEach, options), expected);
      EXPECT_EQ(rendered(marked, options), expected);
    }
    // Marked one by one, the lines still stand for the sequences by their places.
    EXPECT_EQ(lineCount(markedEach), lineCount(written));
    // The marked form is held to its size alone; its line count is left open.
    EXPECT_LE(marked.encoded().size(), markedEach.encoded().size());
  }
}
