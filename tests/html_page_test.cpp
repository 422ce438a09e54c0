#include "report/html_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "report/markers.h"
#include "report/render.h"
#include "support/contrast.h"
#include "support/recording_console.h"

TEST(HtmlPage, ShowsEveryColourOfTheReportWithEnoughContrast) {
  resetRecording();
  writePageStart("title");
  const std::string page = recording().report.bytes;

  // A header and a line with every marker, as a page shows them.
  DepthReport report;
  report.addText("header");
  report.addLineBreak();
  for (ColourMarker marker :
       {MARK_NUMBER, MARK_PLAIN, MARK_MISSING, MARK_COMPLETE, MARK_INCOMPLETE}) {
    report.addMarker(marker);
    report.addText("x");
  }
  report.addLineBreak();
  report.addText("end");
  resetRecording();
  renderDepthReport(report, Options{true, true, true});
  const std::string body = recording().report.bytes;

  const Rgb background = rgbFromHex(PAGE_BACKGROUND);
  EXPECT_GE(contrastRatio(rgbFromHex(PAGE_TEXT), background), 4.5);
  const std::span<const PageColour> colours = pageColours();
  std::size_t styles = 0;
  for (std::size_t at = body.find("style='"); at != std::string::npos;
       at = body.find("style='", at + 1)) {
    const std::size_t start = at + 7;
    const std::string style = body.substr(start, body.find('\'', start) - start);
    SCOPED_TRACE(style);
    ++styles;
    const auto shown = std::find_if(colours.begin(), colours.end(),
                                    [&](const PageColour& c) { return c.spanStyle == style; });
    ASSERT_NE(shown, colours.end()) << "the page doesn't say how to show it";
    EXPECT_GE(contrastRatio(rgbFromHex(shown->colour), background), 4.5) << shown->colour;
    const std::string rule =
        "span[style='" + style + "']{color:" + std::string(shown->colour) + "!important}";
    EXPECT_NE(page.find(rule), std::string::npos) << page;
  }
  EXPECT_EQ(styles, 5u);
}
