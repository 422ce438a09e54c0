#include "report/html_page.h"

#include "console/console.h"
#include "report/html_text.h"

namespace {

// The report's spans keep their inline colours; the style overrides the ones that are too
// light on white (red, orange) with darker shades of the same hue, keeps spaces and line
// ends as the terminal shows them, and lets long lines wrap only between the entries of a
// line: numbers and gaps are blocks that never break inside.
constexpr std::string_view styleLines[] = {
    "body{margin:1em;background:#fff;color:#000}",
    "pre{font-family:monospace;white-space:pre-wrap;margin:0}",
    "span[style*=bold],span[style='color:red']{display:inline-block;white-space:pre}",
    "span[style='color:red']{color:#c00000!important}",
    "span[style='color:green']{color:#006b00!important}",
    "span[style='color:orange']{color:#a14a00!important}",
};

void writeLine(std::string_view text) {
  writeText(text);
  writeLineEnd();
}

}  // namespace

void writePageStart(std::string_view title) {
  writeLine("<!DOCTYPE html>");
  writeLine("<html lang=\"en\">");
  writeLine("<head>");
  writeLine("<meta charset=\"utf-8\">");
  writeLine("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  writeText("<title>");
  writeOutsideText(title, true);
  writeLine("</title>");
  writeLine("<style>");
  for (const std::string_view line : styleLines) writeLine(line);
  writeLine("</style>");
  writeLine("</head>");
  writeLine("<body>");
  writeText("<pre>");
}

void writePageEnd() {
  writeLine("</pre>");
  writeLine("</body>");
  writeLine("</html>");
}
