#include "report/render.h"

#include <gtest/gtest.h>

#include "support/recording_console.h"

namespace {

constexpr const char* red = "</span><span style='color:red'>";
constexpr const char* black = "</span><span style='color:black'>";
constexpr const char* bold = "</span><span style='color:black;font-weight:bold'>";
constexpr const char* green = "</span><span style='color:green'>";
constexpr const char* orange = "</span><span style='color:orange'>";

std::string rendered(const DepthReport& report, bool html, bool listAll) {
  resetRecording();
  renderDepthReport(report, Options{html, listAll});
  return recordedWithColours();
}

// Four lines: a line with gaps, a complete sequence's line, another line with gaps, and the
// empty line that ends every report.
DepthReport workedExample() {
  DepthReport report;
  report.addText("A");
  report.addMarker(MARK_MISSING);
  report.addText("B");
  report.addMarker(MARK_PLAIN);
  report.addText("C");
  report.addLineBreak();
  report.addText("D");
  report.addMarker(MARK_COMPLETE);
  report.addText("E elements)");
  report.addLineBreak();
  report.addMarker(MARK_PLAIN);
  report.addText("F");
  report.addMarker(MARK_INCOMPLETE);
  report.addText("G missing)");
  report.addLineBreak();
  report.addMarker(MARK_PLAIN);
  return report;
}

}  // namespace

TEST(Render, WritesTheWorkedExampleInBothModes) {
  const DepthReport report = workedExample();
  EXPECT_EQ(rendered(report, false, false), "A{12}B{7}C\r\n{7}F{14}G missing)\r\n{7}\r\n");
  EXPECT_EQ(rendered(report, false, true),
            "A{12}B{7}C\r\nD{10}E elements)\r\n{7}F{14}G missing)\r\n{7}\r\n");
  EXPECT_EQ(rendered(report, true, false),
            std::string("A") + red + "B" + black + "C<br>\r\n" + black + "F" + orange +
                "G missing)<br>\r\n" + black + "\r\n");
  EXPECT_TRUE(recording().report.colours.empty());
  EXPECT_EQ(rendered(report, true, true),
            std::string("A") + red + "B" + black + "C<br>\r\nD" + green + "E elements)<br>\r\n" +
                black + "F" + orange + "G missing)<br>\r\n" + black + "\r\n");
}

TEST(Render, WritesNothingWhenOnlyTheHeaderIsLeft) {
  DepthReport report;
  report.addText("header");
  report.addLineBreak();
  report.addText("done");
  report.addMarker(MARK_COMPLETE);
  report.addText("  (2 elements)");
  report.addLineBreak();
  report.addMarker(MARK_PLAIN);
  EXPECT_EQ(rendered(report, false, false), "");
  EXPECT_EQ(rendered(report, true, false), "");
  EXPECT_EQ(rendered(report, false, true), "header\r\ndone{10}  (2 elements)\r\n{7}\r\n");
}

TEST(Render, HandlesOddReports) {
  const auto withText = [](std::string text) {
    DepthReport report;
    report.addText(text);
    return report;
  };
  DepthReport twoMarkers;
  twoMarkers.addMarker(MARK_MISSING);
  twoMarkers.addMarker(MARK_NUMBER);
  twoMarkers.addText("x");
  struct Case {
    const char* what;
    DepthReport report;
    std::string console;
    std::string html;
  };
  const Case cases[] = {
      {"no line break", withText("abc"), "abc\r\n", "abc\r\n"},
      {"empty", DepthReport(), "\r\n", "\r\n"},
      {"line breaks at the end", withText("a\r\nb\r\nc\r\n\r\n\r\n"), "a\r\nb\r\nc\r\n",
       "a<br>\r\nb<br>\r\nc\r\n"},
      {"two lines only", withText("a\r\nb\r\n\r\n"), "", ""},
      {"lone CR at the end", withText("a\r\nb\r\nc\r"), "a\r\nb\r\nc\r\r\n", "a<br>\r\nb<br>\r\nc\r\r\n"},
      {"empty line inside", withText("a\r\n\r\nc"), "a\r\n\r\nc\r\n", "a<br>\r\n<br>\r\nc\r\n"},
      {"markers at the start", twoMarkers, "{12}{15}x\r\n", std::string(red) + bold + "x\r\n"},
      {"other marker codes vanish", DepthReport(std::string("a\xff\x00" "b\xff\x06" "c\xff", 8)),
       "abc\r\n", "abc\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rendered(c.report, false, false), c.console);
    EXPECT_EQ(rendered(c.report, true, false), c.html);
  }
}

TEST(Render, KeepsOutsideTextApartFromMarkup) {
  // A byte 255 of a name is the letter "ÿ": it is written and never starts a marker.
  DepthReport nameWithFF;
  nameWithFF.addText("pic\xff\x03" "1\xff");
  nameWithFF.addMarker(MARK_NUMBER);
  nameWithFF.addText("2");
  EXPECT_EQ(rendered(nameWithFF, false, false), "pic\xff\x03" "1\xff{15}2\r\n");

  // Only a complete sequence's marker drops a line, not the words in a name.
  DepthReport wordsInName;
  wordsInName.addText("header");
  wordsInName.addLineBreak();
  wordsInName.addText("/x elements)/a");
  wordsInName.addMarker(MARK_INCOMPLETE);
  wordsInName.addText("  (1/3 missing)");
  wordsInName.addLineBreak();
  wordsInName.addMarker(MARK_PLAIN);
  EXPECT_EQ(rendered(wordsInName, false, false),
            "header\r\n/x elements)/a{14}  (1/3 missing)\r\n{7}\r\n");

  // In HTML, a name's markup characters are text.
  DepthReport markup;
  markup.addText("<img src=x onerror=alert(1)>&");
  markup.addMarker(MARK_NUMBER);
  markup.addText("1");
  EXPECT_EQ(rendered(markup, true, false),
            std::string("&lt;img src=x onerror=alert(1)&gt;&amp;") + bold + "1\r\n");
  EXPECT_EQ(rendered(markup, false, false), "<img src=x onerror=alert(1)>&{15}1\r\n");
}
