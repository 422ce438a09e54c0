// Checks on coloured output: the colour of each line is reset before its line end.
#pragma once

#include <string>
#include <string_view>

// The first line of `text` whose last SGR sequence (ESC [ ... m) is not the reset, so that it
// leaves a colour after its line end; empty when every line gives the terminal its own colours
// back before its end. Other sequences (a progress line's "erase to the end") don't count, and
// a pseudo-terminal's CR before LF is part of the line end.
inline std::string lineThatKeepsItsColour(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    std::string_view lastColour;
    for (std::size_t at = line.find("\x1b["); at != std::string_view::npos;
         at = line.find("\x1b[", at + 2)) {
      const std::size_t close = line.find_first_not_of("0123456789;", at + 2);
      if (close != std::string_view::npos && line[close] == 'm') {
        lastColour = line.substr(at, close + 1 - at);
      }
    }
    if (!lastColour.empty() && lastColour != "\x1b[0m") return std::string(line);
    start = end + 1;
  }
  return "";
}
