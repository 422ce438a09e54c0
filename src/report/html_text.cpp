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
  appendHtmlEscaped(escaped, text);
  return escaped;
}

void appendHtmlEscaped(std::string& out, std::string_view text) {
  if (!needsEscaping(text)) {
    out.append(text);
    return;
  }
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

void writeOutsideText(std::string_view text, bool htmlOutput) {
  if (htmlOutput && needsEscaping(text)) {
    writeText(htmlEscaped(text));
  } else {
    writeText(text);
  }
}
