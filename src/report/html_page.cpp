#include "report/html_page.h"

#include <string>

#include "console/console.h"
#include "report/frame_strip.h"
#include "report/html_text.h"
#include "report/page_summary.h"
#include "report/series_view.h"

namespace {

// The spans keep the inline colours of the HTML fragment; the style sheet shows them in
// shades with at least 4.5:1 contrast on the white page (red has 4.0 there, orange 2.0).
constexpr PageColour colours[] = {
    {"color:black;font-weight:bold", "#000000"},  // present numbers
    {"color:black", "#000000"},                   // plain text
    {"color:red", "#c00000"},                     // missing numbers
    {"color:green", "#008000"},                   // a complete sequence's count
    {"color:orange", "#a14a00"},                  // a count of missing numbers
};

// The frame strips: present numbers dark, missing ones red, with at least 3:1 contrast against
// the page and each other. A column that misses some of its numbers runs from a pale yellow
// (a share up to 1 %) through orange to red (more than 90 %): every shade stands out among
// present columns (4:1 and more), and a sparse share is told from half at a glance, by hue
// and by lightness (2.3:1 between the shades of 1 % and of 60 %).
constexpr std::string_view stripPresent = "#262626";
constexpr std::string_view stripMissing = "#f00000";
constexpr std::string_view stripShades[STRIP_SHADES] = {
    "#ffe680", "#ffd04d", "#ffb030", "#ff8c1a", "#ff6a10", "#f84008", "#f02000",
};

// The report reads as on the terminal: a monospace font, spaces and line ends kept. A line
// too long for the window wraps between its entries only, and its continuation is indented:
// numbers, ranges and gaps are blocks that never break inside, a count never breaks either,
// and the first number of a line stays with the name before it. A path without a better place
// to break breaks where it must, so that nothing runs off the right edge. A line of many
// entries keeps most of them in a box of ten rows that scrolls, in parts that the browser lays
// out as they come into view. Under each sequence line its strip, at the page's width where
// the window is narrower. The summary's tables fit a phone's width too.
constexpr std::string_view layoutLines[] = {
    "body{margin:1em}",
    "nav{margin:0 0 .5em;font:15px/1.45 sans-serif}",
    "pre{margin:0;font:15px/1.45 ui-monospace,\"DejaVu Sans Mono\",Menlo,Consolas,monospace;"
    "white-space:pre-wrap;overflow-wrap:anywhere;text-indent:4ch hanging each-line}",
    "span[style='color:black;font-weight:bold'],span[style='color:red']"
    "{display:inline-block;white-space:pre;text-indent:0}",
    "span[style='color:black']+span[style='color:black;font-weight:bold']{display:inline}",
    "span[style='color:green'],span[style='color:orange']{white-space:pre}",
    ".box{display:block;max-height:14.5em;overflow:auto;margin:.15em 0;padding:0 .5ch;"
    "border:1px solid #767676;text-indent:0}",
    ".box>.part{display:block;content-visibility:auto;contain-intrinsic-size:auto 40em}",
    "svg.strip{display:block;max-width:100%;margin:.1em 0 .35em}",
    "svg.strip rect{height:10px}",
    "nav .key{white-space:nowrap}",
    "svg.key{display:inline-block;vertical-align:-1px;margin:0 .25em 0 .6em}",
    "#summary{font:15px/1.45 sans-serif;margin-top:1.5em}",
    "#summary table{border-collapse:collapse;margin:0 0 1em}",
    "#summary caption{text-align:left;font-weight:bold;padding:.2em 0}",
    "#summary th,#summary td{border:1px solid #767676;padding:.2em .6em;text-align:left;"
    "vertical-align:top}",
    "#summary td.n{text-align:right}",
    "#summary ol{margin:0;padding-left:1.8em}",
    // On a phone's width a table's rows are a grid: the four figures side by side, the list of
    // the largest gaps under them at the full width, its paths broken where they must be.
    "@media (max-width:40em){#summary table,#summary caption,#summary thead,#summary tbody"
    "{display:block}#summary tr{display:grid;grid-template-columns:repeat(4,minmax(0,1fr))}"
    "#summary th,#summary td{padding:.2em .3em}"
    "#summary th:last-child,#summary td:last-child{grid-column:1/-1;overflow-wrap:anywhere}}",
};

void writeLine(std::string_view text) {
  writeText(text);
  writeLineEnd();
}

void writeStyle() {
  writeLine("<style>");
  std::string line = "html{background:";
  line += PAGE_BACKGROUND;
  line += ";color:";
  line += PAGE_TEXT;
  line += '}';
  writeLine(line);
  for (const std::string_view layout : layoutLines) writeLine(layout);
  for (const PageColour& colour : colours) {
    line = "span[style='";
    line += colour.spanStyle;
    line += "']{color:";
    line += colour.colour;
    line += "!important}";
    writeLine(line);
  }
  line = "svg.strip{background:";
  line += stripPresent;
  line += "}svg.strip rect{fill:";
  line += stripMissing;
  line += '}';
  for (int shade = 1; shade <= STRIP_SHADES; ++shade) {
    line += "svg.strip .p";
    line += std::to_string(shade);
    line += "{fill:";
    line += stripShades[shade - 1];
    line += '}';
  }
  writeLine(line);
  writeLine("</style>");
}

// A swatch of the strip's colours: the present colour, or a rectangle over it.
// A swatch of the strip's colours and what it means, kept together on one line: the present
// colour, or a rectangle over it.
std::string swatch(std::string_view rectangle, std::string_view meaning) {
  std::string text = "<span class=\"key\"><svg class=\"strip key\" width=\"18\" height=\"10\">";
  text += rectangle;
  text += "</svg>";
  text += meaning;
  text += "</span>";
  return text;
}

// What the strips' colours say, in the page's top line.
void writeLegend() {
  std::string text = " Strips:" + swatch("", "present") +
                     swatch("<rect width=\"18\"/>", "missing") +
                     "; a column of many numbers that misses some of them:";
  for (int shade = 1; shade <= STRIP_SHADES; ++shade) {
    text += swatch("<rect width=\"18\" class=\"p" + std::to_string(shade) + "\"/>",
                   shadeLabel(shade));
  }
  writeText(text);
}

}  // namespace

std::span<const PageColour> pageColours() { return colours; }

StripColours stripColours() { return {stripPresent, stripMissing, stripShades}; }

void writePageStart(std::string_view title) {
  writeLine("<!DOCTYPE html>");
  writeLine("<html lang=\"en\">");
  writeLine("<head>");
  writeLine("<meta charset=\"utf-8\">");
  writeLine("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  writeText("<title>");
  writeOutsideText(title, true);
  writeLine("</title>");
  writeStyle();
  writeLine("</head>");
  writeLine("<body>");
  writeText("<nav><a href=\"#");
  writeText(SUMMARY_ID);
  writeText("\">Summary</a> at the end of the page.");
  writeLegend();
  writeLine("</nav>");
  writeText("<pre>");
}

void writePageEnd(const PageSummary& summary) {
  writeLine("</pre>");
  summary.write();
  writeLine("</body>");
  writeLine("</html>");
}

void writePageEnd(const SeriesPageSummary& summary) {
  writeLine("</pre>");
  summary.write();
  writeLine("</body>");
  writeLine("</html>");
}
