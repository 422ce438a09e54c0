// Checks on coloured output: the colour of each line is reset before its line end.
#pragma once

#include <string>
#include <string_view>

// The first line of `text` whose last SGR sequence is not the reset, or that leaves a colour
// after its line end; empty when every line gives the terminal its own colours back before
// its end. A pseudo-terminal's CR before LF counts as part of the line end.
inline std::string lineThatKeepsItsColour(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const std::size_t escape = line.rfind('\x1b');
    if (escape != std::string_view::npos) {
      const std::size_t close = line.find('m', escape);
      if (close == std::string_view::npos || line.substr(escape, close + 1 - escape) != "\x1b[0m") {
        return std::string(line);
      }
    }
    start = end + 1;
  }
  return "";
}
