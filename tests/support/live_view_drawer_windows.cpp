// A helper program for the tests of the console's live view: started on a console (by the
// console holder), it draws frames through ConsoleLiveView as a watch does.
//
// Arguments: the row to start on (the rows above it hold "before" on the row just above), then
// the frames, each a count of lines ("frame F line L", in bright red over the console's
// background) followed by its status line ("status F"; none for the last frame, as at a
// watch's end).
#include <windows.h>

#include <string>
#include <vector>

#include "console/live_console_windows.h"

int wmain(int argc, wchar_t* argv[]) {
  if (argc < 3) return 100;
  const HANDLE screen = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen, &info) == 0) return 101;
  const WORD blank = info.wAttributes;
  const auto colour = static_cast<WORD>((blank & 0xF0) | FOREGROUND_RED | FOREGROUND_INTENSITY);
  const auto startRow = static_cast<SHORT>(std::stoi(argv[1]));
  if (startRow > 0) {
    SetConsoleCursorPosition(screen, {0, static_cast<SHORT>(startRow - 1)});
    DWORD written = 0;
    WriteConsoleW(screen, L"before\n", 7, &written, nullptr);
  }
  ConsoleLiveView view;
  for (int f = 2; f < argc; ++f) {
    const int number = f - 1;
    std::vector<FramePiece> pieces;
    std::u16string lines;
    for (int line = 1; line <= std::stoi(argv[f]); ++line) {
      const std::string text =
          "frame " + std::to_string(number) + " line " + std::to_string(line) + "\r\n";
      lines.append(text.begin(), text.end());
    }
    pieces.push_back({colour, lines});
    std::u16string status;
    if (f + 1 < argc) {
      const std::string text = "status " + std::to_string(number);
      status.assign(text.begin(), text.end());
    }
    pieces.push_back({blank, status});
    view.drawFrame(screen, pieces, blank);
  }
  return 0;
}
