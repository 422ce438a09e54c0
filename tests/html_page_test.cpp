/*
 * Checks that the colours of the HTML report stand out enough and that the page's style rules
 * carry them. The page start and a rendered report go into a recording console, and their text is
 * searched for the values that the report code's own colour tables hand out, so table and page
 * can't drift apart unnoticed. The recording is shared state: each test resets it before writing
 * and copies its bytes out before any further reset.
 */
#include "report/html_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "report/frame_strip.h"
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
    // Skips the seven characters of style=' so that style='color:red' gives color:red, up to the
    // closing quote.
    const std::size_t start = at + 7;
    const std::string style = body.substr(start, body.find('\'', start) - start);
    SCOPED_TRACE(style);
    ++styles;
    const auto shown = std::find_if(colours.begin(), colours.end(),
                                    [&](const PageColour& c) { return c.spanStyle == style; });
    ASSERT_NE(shown, colours.end()) << "the page doesn't say how to show it";
    EXPECT_GE(contrastRatio(rgbFromHex(shown->colour), background), 4.5) << shown->colour;
    // The selector compares the whole attribute text, so the rule must repeat it character for
    // character. An inline style beats a stylesheet rule unless that rule is marked !important.
    const std::string rule =
        "span[style='" + style + "']{color:" + std::string(shown->colour) + "!important}";
    EXPECT_NE(page.find(rule), std::string::npos) << page;
  }
  // Without the count, a body that held no style at all would pass the loop unchecked.
  EXPECT_EQ(styles, 5u);
}

TEST(HtmlPage, DrawsStripsThatShowEveryMissingNumber) {
  resetRecording();
  writePageStart("title");
  const std::string page = recording().report.bytes;
  const StripColours strip = stripColours();
  const Rgb background = rgbFromHex(PAGE_BACKGROUND);
  const Rgb present = rgbFromHex(strip.present);
  const Rgb missing = rgbFromHex(strip.missing);
  EXPECT_GE(contrastRatio(present, background), 3.0);
  EXPECT_GE(contrastRatio(missing, background), 3.0);
  EXPECT_GE(contrastRatio(present, missing), 3.0);
  EXPECT_NE(page.find("svg.strip{background:" + std::string(strip.present) + "}"),
            std::string::npos);
  EXPECT_NE(page.find("svg.strip rect{fill:" + std::string(strip.missing) + "}"),
            std::string::npos);
  // A column that misses a few of its numbers still stands out among present ones, and the
  // shades grow redder with the share.
  ASSERT_EQ(strip.shades.size(), static_cast<std::size_t>(STRIP_SHADES));
  // 21 is the highest contrast ratio there is, that of black on white, so the comparison starts
  // there: each shade must come strictly closer to the missing colour than the one before.
  double lighter = 21;
  for (std::size_t shade = 0; shade < strip.shades.size(); ++shade) {
    SCOPED_TRACE(strip.shades[shade]);
    const Rgb colour = rgbFromHex(strip.shades[shade]);
    EXPECT_GE(contrastRatio(colour, present), 3.0);
    const double toMissing = contrastRatio(colour, missing);
    EXPECT_LT(toMissing, lighter);
    lighter = toMissing;
    EXPECT_NE(page.find("svg.strip .p" + std::to_string(shade + 1) + "{fill:" +
                        std::string(strip.shades[shade]) + "}"),
              std::string::npos);
    // The legend at the top shows each shade with what it means.
    EXPECT_NE(page.find("class=\"p" + std::to_string(shade + 1) + "\"/></svg>" +
                        std::string(shadeLabel(static_cast<int>(shade) + 1)) + "</span>"),
              std::string::npos)
        << page;
  }
  // A sparse share is told from half at a glance: 2,006 numbers missing of 2,000,000, spread
  // evenly, against every other number.
  const auto shadeColour = [&](std::uint64_t missed, std::uint64_t size) {
    // Shades count from 1 but the table from 0; a shade of 0 would wrap to an index far outside
    // the table.
    return rgbFromHex(strip.shades[static_cast<std::size_t>(shareShade(missed, size) - 1)]);
  };
  // Whole-number division: on a strip 720 wide, a column stands for 2777 numbers, of which 2 are
  // missing in the sparse case and 1388 in the half one.
  const std::uint64_t column = 2'000'000 / STRIP_WIDTH;
  EXPECT_GE(contrastRatio(shadeColour(2'006 / STRIP_WIDTH, column), shadeColour(column / 2, column)),
            2.0);
}
