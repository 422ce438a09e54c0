// The live view of a watch on a Windows console, drawn with the console API alone (a console
// under Wine, and older ones, take no virtual-terminal sequences). Each frame is laid out by
// the console itself, wide characters and wrapping included, in a screen buffer that is never
// shown, then copied onto the shown one in one call: the window never shows half of a frame.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// Text of a frame in one console attribute.
struct FramePiece {
  WORD attribute = 0;
  std::u16string text;
};

class ConsoleLiveView {
 public:
  ConsoleLiveView() = default;
  ~ConsoleLiveView();
  ConsoleLiveView(const ConsoleLiveView&) = delete;
  ConsoleLiveView& operator=(const ConsoleLiveView&) = delete;

  // Draws the pieces (lines that end with CR LF, the status line last, without a line end) on
  // `screen` over the frame drawn before, whose status line holds the cursor; the first frame
  // from the cursor's row. Rows the frame before took and this one doesn't are cleared to
  // `blank`. Where the frame reaches past the buffer's end the buffer scrolls, as under a report;
  // a frame taller than the buffer loses its first rows, as such a report does. The cursor ends
  // at the end of the status line.
  void drawFrame(HANDLE screen, const std::vector<FramePiece>& pieces, WORD blank);

  // Draws the status line again in place: the row of the cursor, which goes to its end.
  void drawStatus(HANDLE screen, std::u16string_view status);

 private:
  bool layOut(COORD size, const std::vector<FramePiece>& pieces, WORD blank);

  HANDLE hidden_ = INVALID_HANDLE_VALUE;
  COORD hiddenSize_{0, 0};
  SHORT hiddenRows_ = 0;  // the rows of the hidden buffer the last frame wrote
  COORD laidEnd_{0, 0};   // where the last frame's layout left the cursor
  SHORT shownRows_ = 0;   // the rows of the frame shown, its status line's included
  std::vector<CHAR_INFO> cells_;
};
