#include "console/live_console_windows.h"

#include <algorithm>

namespace {

// Cells copied in one read: older consoles take at most 64 KiB of cells in a call.
constexpr int cellsPerRead = 16000;

void writeUnits(HANDLE buffer, std::u16string_view units) {
  while (!units.empty()) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(units.size(), 4096));
    if (WriteConsoleW(buffer, reinterpret_cast<const wchar_t*>(units.data()), piece, &written,
                      nullptr) == 0 ||
        written == 0) {
      return;
    }
    units.remove_prefix(written);
  }
}

SMALL_RECT rowsOf(SHORT width, int top, int count) {
  return {0, static_cast<SHORT>(top), static_cast<SHORT>(width - 1),
          static_cast<SHORT>(top + count - 1)};
}

}  // namespace

ConsoleLiveView::~ConsoleLiveView() {
  if (hidden_ != INVALID_HANDLE_VALUE) CloseHandle(hidden_);
}

// Lays the frame out in the hidden buffer, made (again) of the shown buffer's size, the rows
// the last frame wrote cleared first.
bool ConsoleLiveView::layOut(COORD size, const std::vector<FramePiece>& pieces, WORD blank) {
  if (hidden_ == INVALID_HANDLE_VALUE || size.X != hiddenSize_.X || size.Y != hiddenSize_.Y) {
    if (hidden_ != INVALID_HANDLE_VALUE) CloseHandle(hidden_);
    hiddenSize_ = {0, 0};
    hidden_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (hidden_ == INVALID_HANDLE_VALUE) return false;
    // A buffer can't be smaller than its window: the window of one never shown can be a cell.
    if (SetConsoleScreenBufferSize(hidden_, size) == 0) {
      const SMALL_RECT cell{0, 0, 0, 0};
      SetConsoleWindowInfo(hidden_, TRUE, &cell);
      if (SetConsoleScreenBufferSize(hidden_, size) == 0) return false;
    }
    SetConsoleMode(hidden_, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
    hiddenSize_ = size;
    hiddenRows_ = size.Y;
  }
  const auto cleared = static_cast<DWORD>(size.X) * static_cast<DWORD>(hiddenRows_);
  DWORD done = 0;
  FillConsoleOutputCharacterW(hidden_, L' ', cleared, {0, 0}, &done);
  FillConsoleOutputAttribute(hidden_, blank, cleared, {0, 0}, &done);
  SetConsoleCursorPosition(hidden_, {0, 0});
  for (const FramePiece& piece : pieces) {
    SetConsoleTextAttribute(hidden_, piece.attribute);
    writeUnits(hidden_, piece.text);
  }
  CONSOLE_SCREEN_BUFFER_INFO laid{};
  if (GetConsoleScreenBufferInfo(hidden_, &laid) == 0) return false;
  laidEnd_ = laid.dwCursorPosition;
  hiddenRows_ = static_cast<SHORT>(laidEnd_.Y + 1);
  return true;
}

void ConsoleLiveView::drawFrame(HANDLE screen, const std::vector<FramePiece>& pieces, WORD blank) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen, &info) == 0 || info.dwSize.X < 1) return;
  const COORD size = info.dwSize;
  if (!layOut(size, pieces, blank)) return;
  const int rows = laidEnd_.Y + 1;
  int top = std::max(0, info.dwCursorPosition.Y - std::max(0, shownRows_ - 1));
  if (top + rows > size.Y) {
    // Line ends at the buffer's last row scroll it, as the lines of a report do.
    const int scroll = top + rows - size.Y;
    SetConsoleCursorPosition(screen, {0, static_cast<SHORT>(size.Y - 1)});
    writeUnits(screen, std::u16string(static_cast<std::size_t>(scroll), u'\n'));
    top -= scroll;
  }
  // The rows of the frame before that this one leaves are cleared with it.
  const int covered = std::max(rows, std::min<int>(shownRows_, size.Y - top));
  const std::size_t width = static_cast<std::size_t>(size.X);
  cells_.resize(width * static_cast<std::size_t>(covered));
  const int band = std::max(1, cellsPerRead / size.X);
  for (int row = 0; row < covered; row += band) {
    const int count = std::min(band, covered - row);
    SMALL_RECT from = rowsOf(size.X, row, count);
    ReadConsoleOutputW(hidden_, cells_.data() + width * static_cast<std::size_t>(row),
                       {size.X, static_cast<SHORT>(count)}, {0, 0}, &from);
  }
  SMALL_RECT to = rowsOf(size.X, top, covered);
  if (WriteConsoleOutputW(screen, cells_.data(), {size.X, static_cast<SHORT>(covered)}, {0, 0},
                          &to) == 0) {
    // A console that takes less at once gets the frame in bands.
    for (int row = 0; row < covered; row += band) {
      const int count = std::min(band, covered - row);
      SMALL_RECT part = rowsOf(size.X, top + row, count);
      WriteConsoleOutputW(screen, cells_.data() + width * static_cast<std::size_t>(row),
                          {size.X, static_cast<SHORT>(count)}, {0, 0}, &part);
    }
  }
  SetConsoleCursorPosition(screen, {laidEnd_.X, static_cast<SHORT>(top + rows - 1)});
  shownRows_ = static_cast<SHORT>(rows);
}

void ConsoleLiveView::drawStatus(HANDLE screen, std::u16string_view status) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen, &info) == 0 || info.dwSize.X < 2) return;
  const auto width = static_cast<std::size_t>(info.dwSize.X);
  std::u16string row(status.substr(0, width - 1));
  const auto shown = static_cast<SHORT>(row.size());
  row.resize(width, u' ');
  DWORD written = 0;
  WriteConsoleOutputCharacterW(screen, reinterpret_cast<const wchar_t*>(row.data()),
                               static_cast<DWORD>(width), {0, info.dwCursorPosition.Y}, &written);
  SetConsoleCursorPosition(screen, {shown, info.dwCursorPosition.Y});
}
