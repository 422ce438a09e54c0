#include "console/live_frame.h"

namespace {

// Terminals that know it hold the redraw back until its end (synchronized output); others
// ignore the sequences.
constexpr std::string_view holdDrawing = "\x1b[?2026h";
constexpr std::string_view releaseDrawing = "\x1b[?2026l";
constexpr std::string_view clearLineEnd = "\x1b[K";

// The status line cut to one row: one column stays free, since a line that fills the last one
// makes some terminals wrap. A character is not cut apart.
std::string_view fitted(std::string_view status, std::size_t columns) {
  const std::size_t room = columns > 1 ? columns - 1 : 1;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < status.size(); ++i) {
    if ((static_cast<unsigned char>(status[i]) & 0xC0) == 0x80) continue;
    if (characters == room) return status.substr(0, i);
    ++characters;
  }
  return status;
}

}  // namespace

std::size_t rowsOfLine(std::string_view line, std::size_t columns) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte == 0x1b) {
      // A CSI sequence ends at its final byte, from 0x40 to 0x7e.
      ++i;
      if (i < line.size() && line[i] == '[') {
        while (i + 1 < line.size() && !(line[i + 1] >= 0x40 && line[i + 1] <= 0x7e)) ++i;
        ++i;
      }
      continue;
    }
    if ((byte & 0xC0) == 0x80 || byte < 0x20) continue;
    ++characters;
  }
  if (characters == 0 || columns == 0) return 1;
  return (characters + columns - 1) / columns;
}

std::string liveFrameBytes(std::string_view frame, std::string_view status,
                           const WindowSize& window, std::size_t& shownRows) {
  std::string bytes(holdDrawing);
  if (shownRows > window.rows) {
    bytes += "\x1b[H\x1b[2J";
  } else {
    bytes += '\r';
    if (shownRows > 1) bytes += "\x1b[" + std::to_string(shownRows - 1) + "A";
  }
  std::size_t rows = 1;  // the status line's
  while (!frame.empty()) {
    const std::size_t end = frame.find('\n');
    const std::string_view line = frame.substr(0, end);
    bytes += line;
    bytes += clearLineEnd;
    bytes += '\n';
    rows += rowsOfLine(line, window.columns);
    if (end == std::string_view::npos) break;
    frame.remove_prefix(end + 1);
  }
  bytes += fitted(status, window.columns);
  bytes += "\x1b[J";
  bytes += releaseDrawing;
  shownRows = rows;
  return bytes;
}

std::string statusLineBytes(std::string_view status, const WindowSize& window) {
  std::string bytes = "\r";
  bytes += fitted(status, window.columns);
  bytes += clearLineEnd;
  return bytes;
}
