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
      {"other marker codes vanish", DepthReport(std::string("a\xff\x00" "b\xff\x07" "c\xff", 8)),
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

  // Nor does it take the byte after it: a line break, or the code of a complete count, which
  // would drop the line.
  DepthReport lettersBeforeCodes;
  lettersBeforeCodes.addText("header\r\nn\xff\r\nm\xff\xff\x04\r\nend");
  EXPECT_EQ(rendered(lettersBeforeCodes, false, false),
            "header\r\nn\xff\r\nm\xff\xff\x04\r\nend\r\n");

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

TEST(Render, KeepsMostEntriesOfALongLineInABoxOnAPage) {
  // A header, a line of 3000 entries with its rest and count, and the end of the report.
  DepthReport report;
  report.addText("header");
  report.addLineBreak();
  report.addText("f&");
  for (int entry = 0; entry < 3000; ++entry) {
    report.addMarker(entry % 2 == 0 ? MARK_NUMBER : MARK_MISSING);
    report.addText(entry % 2 == 0 ? "1<2" : "[3]");
  }
  report.addMarker(MARK_PLAIN);
  report.addText(".x");
  report.addMarker(MARK_INCOMPLETE);
  report.addText("  (1500/3000 missing)");
  report.addLineBreak();
  report.addMarker(MARK_PLAIN);

  resetRecording();
  renderDepthReport(report, Options{true, false, true});
  const std::string page = recording().report.bytes;
  const auto count = [](std::string_view text, std::string_view part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
      ++found;
    }
    return found;
  };
  // The first hundred entries flow as usual; the box colours them up to the thousandth and
  // holds the rest as text in parts, up to the line's rest, which follows the box.
  const std::size_t box = page.find("</span><span class=\"box\"><span style='color:black;");
  ASSERT_NE(box, std::string::npos) << page;
  EXPECT_EQ(count(page, "<span class=\"box\">"), 1u);
  EXPECT_TRUE(page.starts_with(std::string("header\r\nf&amp;") + bold + "1&lt;2" + red + "[3]"))
      << page;
  EXPECT_EQ(count(page.substr(0, box), "<span style="), 100u);
  EXPECT_EQ(count(page, "<span style="), 1000u + 3u);
  EXPECT_GE(count(page, "<span class=\"part\">"), 2u);
  EXPECT_TRUE(page.ends_with(std::string("[3]</span>") + black + ".x" + orange +
                             "  (1500/3000 missing)\r\n" + black + "\r\n"))
      << page.substr(page.size() - 200);
  // Its spans balance, and its text is the line's.
  EXPECT_EQ(count(page, "<span"), count(page, "</span>"));
  const auto textOf = [](std::string_view html) {
    std::string text;
    bool inTag = false;
    for (char c : html) {
      if (c == '<') inTag = true;
      if (!inTag) text.push_back(c);
      if (c == '>') inTag = false;
    }
    return text;
  };
  EXPECT_EQ(textOf(page), textOf(rendered(report, true, false)));
}
