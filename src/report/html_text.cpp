#include "report/html_text.h"

#include "console/console.h"

namespace {

bool needsEscaping(std::string_view text) {
  return text.find_first_of("&<>") != std::string_view::npos;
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
