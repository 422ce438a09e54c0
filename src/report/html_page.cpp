#include "report/html_page.h"

#include <string>

#include "console/console.h"
#include "report/html_text.h"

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

// The report reads as on the terminal: a monospace font, spaces and line ends kept. A line
// too long for the window wraps between its entries only, and its continuation is indented:
// numbers, ranges and gaps are blocks that never break inside, a count never breaks either,
// and the first number of a line stays with the name before it, the last one with the rest
// of the name. A path without a better place to break breaks where it must, so that nothing
// runs off the right edge.
constexpr std::string_view layoutLines[] = {
    "body{margin:1em}",
    "pre{margin:0;font:15px/1.45 ui-monospace,\"DejaVu Sans Mono\",Menlo,Consolas,monospace;"
    "white-space:pre-wrap;overflow-wrap:anywhere;text-indent:4ch hanging each-line}",
    "span[style='color:black;font-weight:bold'],span[style='color:red']"
    "{display:inline-block;white-space:pre;text-indent:0}",
    "span[style='color:black']+span[style='color:black;font-weight:bold'],"
    "span[style='color:black;font-weight:bold']:has(+span[style='color:black']){display:inline}",
    "span[style='color:green'],span[style='color:orange']{white-space:pre}",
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
  writeLine("</style>");
}

}  // namespace

std::span<const PageColour> pageColours() { return colours; }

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
  writeText("<pre>");
}

void writePageEnd() {
  writeLine("</pre>");
  writeLine("</body>");
  writeLine("</html>");
}
