#include "report/html_text.h"

#include "console/console.h"

namespace {

// A loop of its own: find_first_of looks for each byte of the text in the set with a call.
bool needsEscaping(std::string_view text) {
  for (const char c : text) {
    if (c == '&' || c == '<' || c == '>') return true;
  }
  return false;
}

}  // namespace

std::string htmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

void writeOutsideText(std::string_view text, bool htmlOutput) {
  if (htmlOutput && needsEscaping(text)) {
    writeText(htmlEscaped(text));
  } else {
    writeText(text);
  }
}
