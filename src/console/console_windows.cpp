// The console channel on a Windows console: output buffered into standard output, colours as
// console text attributes, key presses read from the console's input buffer.
#include <windows.h>

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_event.h"
#include "console/key_poll_throttle.h"

namespace {

constexpr std::size_t outputCapacity = 256 * 1024;
// Older consoles refuse very long WriteConsoleW calls, so the wide text goes in pieces.
constexpr std::size_t consolePieceUnits = 8192;

struct ConsoleState {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  HANDLE colourConsole = INVALID_HANDLE_VALUE;
  HANDLE keyboard = INVALID_HANDLE_VALUE;
  bool outputIsConsole = false;
  int attributeSet = -1;  // the attribute last set on the colour console; -1 before the first
  std::string buffer;
  std::wstring wide;
  KeyPollThrottle throttle;
};

ConsoleState state;

bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return usable(handle) && GetConsoleMode(handle, &mode) != 0;
}

// The handles a parent passed at creation win over the process's current standard handles.
HANDLE standardHandle(const STARTUPINFOA& startup, HANDLE passed, DWORD which) {
  if ((startup.dwFlags & STARTF_USESTDHANDLES) != 0 && usable(passed)) return passed;
  return GetStdHandle(which);
}

BOOL WINAPI onControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      return TRUE;
    default:
      return FALSE;
  }
}

// Redirected output gets exactly the bytes; a failed or short write loses the rest.
void writeBytes(const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (WriteFile(state.output, data, piece, &written, nullptr) == 0 || written == 0) return;
    data += written;
    size -= written;
  }
}

// A console shows the bytes as characters of the ANSI code page, as a redirected file holds
// them: written as bytes, the console would decode them with its own OEM code page.
void writeToConsole(const char* data, std::size_t size) {
  const int length = static_cast<int>(size);
  const int units = MultiByteToWideChar(CP_ACP, 0, data, length, nullptr, 0);
  if (units <= 0) return;
  state.wide.resize(static_cast<std::size_t>(units));
  MultiByteToWideChar(CP_ACP, 0, data, length, state.wide.data(), units);
  const wchar_t* text = state.wide.data();
  std::size_t left = state.wide.size();
  while (left > 0) {
    std::size_t piece = left < consolePieceUnits ? left : consolePieceUnits;
    // Keep a surrogate pair together.
    if (piece < left && text[piece - 1] >= 0xD800 && text[piece - 1] <= 0xDBFF) --piece;
    DWORD written = 0;
    if (WriteConsoleW(state.output, text, static_cast<DWORD>(piece), &written, nullptr) == 0 ||
        written == 0) {
      return;
    }
    text += written;
    left -= written;
  }
}

void writeOut(const char* data, std::size_t size) {
  if (size == 0) return;
  if (state.outputIsConsole) {
    writeToConsole(data, size);
  } else {
    writeBytes(data, size);
  }
}

void flushOutput() {
  writeOut(state.buffer.data(), state.buffer.size());
  state.buffer.clear();
}

}  // namespace

void initConsole() {
  state.buffer.reserve(outputCapacity);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  state.input = standardHandle(startup, startup.hStdInput, STD_INPUT_HANDLE);
  state.output = standardHandle(startup, startup.hStdOutput, STD_OUTPUT_HANDLE);
  const HANDLE error = standardHandle(startup, startup.hStdError, STD_ERROR_HANDLE);

  // Before any mode changes, so that Ctrl+C can't end the tool once it has started to change
  // the console.
  SetConsoleCtrlHandler(onControlEvent, TRUE);
  state.outputIsConsole = isConsole(state.output);
  if (state.outputIsConsole) {
    state.colourConsole = state.output;
  } else if (isConsole(error)) {
    state.colourConsole = error;
  }
  if (usable(state.colourConsole)) {
    SetConsoleMode(state.colourConsole, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  }
  // No processed input: Ctrl+C typed at the console becomes a key press the report sees.
  if (usable(state.input)) SetConsoleMode(state.input, 0);
  state.keyboard = CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
}

void closeConsole() { flushOutput(); }

void writeText(std::string_view text) {
  if (state.buffer.size() + text.size() > outputCapacity) {
    // Flushing only between texts keeps a character of a multi-byte code page whole.
    flushOutput();
    if (text.size() >= outputCapacity) {
      writeOut(text.data(), text.size());
      return;
    }
  }
  state.buffer.append(text);
}

void writeLineEnd() { writeText("\r\n"); }

void setTextColour(int foreground) {
  if (!usable(state.colourConsole)) return;
  // Background 0: the tool never changes it.
  const int attribute = foreground & 15;
  if (attribute == state.attributeSet) return;
  // The text written so far must show in the colour in force before this change.
  if (state.outputIsConsole) flushOutput();
  if (SetConsoleTextAttribute(state.colourConsole, static_cast<WORD>(attribute)) != 0) {
    state.attributeSet = attribute;
  }
}

bool pollKey() {
  if (!usable(state.keyboard) || !state.throttle.due()) return false;
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (PeekConsoleInputW(state.keyboard, &record, 1, &count) == 0 || count == 0) return false;
    if (ReadConsoleInputW(state.keyboard, &record, 1, &count) == 0 || count == 0) return false;
    ConsoleInputEvent event;
    if (record.EventType == KEY_EVENT) {
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      event.kind = key.bKeyDown ? ConsoleInputEvent::Kind::keyPress
                                : ConsoleInputEvent::Kind::keyRelease;
      event.scanCode = key.wVirtualScanCode;
      event.character = static_cast<char16_t>(key.uChar.UnicodeChar);
    }
    if (countsAsKeyPress(event)) return true;
  }
}
