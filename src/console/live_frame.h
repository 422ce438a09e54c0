// The bytes that redraw a live view in place on a terminal that takes ANSI sequences: a frame
// of text (a report) and a status line under it, drawn over the frame shown before in one
// write, so that the window never shows half of either. Platform-free; the console writes them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct WindowSize {
  std::size_t rows = 0;
  std::size_t columns = 0;
};

// The rows a line of text takes in a window `columns` wide: its characters (SGR sequences and
// UTF-8 continuation bytes don't count) wrapped at the window's edge, one row at least.
std::size_t rowsOfLine(std::string_view line, std::size_t columns);

// The bytes that draw `frame` (lines ending with "\n") and then `status` (one line, cut to
// the window's width, no line end) where the previous frame and status, `shownRows` rows in
// all with the cursor at the end of the status line, stand; 0 for the first. Where the previous
// frame no longer fits the window, its top has scrolled away: the window is cleared and drawn
// from its top. `shownRows` becomes the rows of this frame and status.
std::string liveFrameBytes(std::string_view frame, std::string_view status,
                           const WindowSize& window, std::size_t& shownRows);

// The bytes that draw the status line again in place, the frame left as it is.
std::string statusLineBytes(std::string_view status, const WindowSize& window);
