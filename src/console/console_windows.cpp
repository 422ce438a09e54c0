// The console channel on a Windows console: the report buffered into standard output, messages
// into standard error, colours as console text attributes, key presses read from the console's
// input buffer.
#include <windows.h>

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_event.h"
#include "console/key_poll_throttle.h"

namespace {

constexpr std::size_t outputCapacity = 256 * 1024;
// Text for the console goes out in pieces this small, with the keyboard read between them, so
// that a key stops a long report at once. Older consoles also refuse very long WriteConsoleW
// calls.
constexpr std::size_t consolePieceUnits = 4096;

struct StreamState {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool isConsole = false;
  std::string buffer;
};

struct ConsoleState {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE colourConsole = INVALID_HANDLE_VALUE;
  HANDLE keyboard = INVALID_HANDLE_VALUE;
  StreamState report;
  StreamState messages;
  StreamState* current = &report;
  bool coloursShown = true;
  int attributeSet = -1;  // the attribute last set on the colour console; -1 before the first
  std::wstring wide;
  KeyPollThrottle throttle;
  bool keySeenWhileWriting = false;
  OutputFault fault;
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

std::string systemReason(DWORD error) {
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    --length;
  }
  if (length == 0) return "system error " + std::to_string(error);
  return std::string(text, length);
}

bool isReport(const StreamState& stream) { return &stream == &state.report; }

void noteFault(const StreamState& stream, DWORD error) {
  if (!isReport(stream) || state.fault.kind != OutputFault::Kind::none) return;
  if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_INVALID_HANDLE) {
    state.fault.kind = OutputFault::Kind::closed;
  } else {
    state.fault.kind = OutputFault::Kind::failed;
    state.fault.reason = systemReason(error);
  }
}

// Whether a key press is waiting; consumes the events before it and the key press itself.
bool keyWaiting() {
  if (!usable(state.keyboard)) return false;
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

bool reportIsStopped() {
  return state.keySeenWhileWriting || state.fault.kind != OutputFault::Kind::none;
}

// Redirected output gets exactly the bytes; a failed or short write stops the stream.
void writeBytes(StreamState& stream, const char* data, std::size_t size) {
  while (size > 0) {
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (WriteFile(stream.handle, data, piece, &written, nullptr) == 0) {
      noteFault(stream, GetLastError());
      return;
    }
    if (written == 0) {
      noteFault(stream, ERROR_WRITE_FAULT);
      return;
    }
    data += written;
    size -= written;
  }
}

// A console shows the bytes as characters of the ANSI code page, as a redirected file holds
// them: written as bytes, the console would decode them with its own OEM code page.
void writeToConsole(StreamState& stream, const char* data, std::size_t size) {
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
    if (WriteConsoleW(stream.handle, text, static_cast<DWORD>(piece), &written, nullptr) == 0) {
      noteFault(stream, GetLastError());
      return;
    }
    if (written == 0) return;
    text += written;
    left -= written;
    if (isReport(stream) && left > 0 && keyWaiting()) {
      state.keySeenWhileWriting = true;
      return;
    }
  }
}

void flush(StreamState& stream) {
  if (isReport(stream) && reportIsStopped()) {
    stream.buffer.clear();
    return;
  }
  if (!stream.buffer.empty()) {
    if (stream.isConsole) {
      writeToConsole(stream, stream.buffer.data(), stream.buffer.size());
    } else {
      writeBytes(stream, stream.buffer.data(), stream.buffer.size());
    }
  }
  stream.buffer.clear();
}

}  // namespace

void initConsole() {
  state.report.buffer.reserve(outputCapacity);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  state.input = standardHandle(startup, startup.hStdInput, STD_INPUT_HANDLE);
  state.report.handle = standardHandle(startup, startup.hStdOutput, STD_OUTPUT_HANDLE);
  state.messages.handle = standardHandle(startup, startup.hStdError, STD_ERROR_HANDLE);

  // Before any mode changes, so that Ctrl+C can't end the tool once it has started to change
  // the console.
  SetConsoleCtrlHandler(onControlEvent, TRUE);
  state.report.isConsole = isConsole(state.report.handle);
  state.messages.isConsole = isConsole(state.messages.handle);
  if (state.report.isConsole) {
    state.colourConsole = state.report.handle;
  } else if (state.messages.isConsole) {
    state.colourConsole = state.messages.handle;
  }
  if (usable(state.colourConsole)) {
    SetConsoleMode(state.colourConsole, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  }
  // No processed input: Ctrl+C typed at the console becomes a key press the report sees.
  if (usable(state.input)) SetConsoleMode(state.input, 0);
  state.keyboard = CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               0, nullptr);
  // Keys typed before the tool started were meant for what ran before it.
  if (usable(state.keyboard)) FlushConsoleInputBuffer(state.keyboard);
}

void chooseColours(ColourChoice choice) { state.coloursShown = choice != ColourChoice::never; }

void chooseOutputForm(OutputForm) {}  // the tool's text is in the ANSI code page already

void closeConsole() {
  flush(state.report);
  flush(state.messages);
}

void useStream(OutputStream stream) {
  StreamState* next = stream == OutputStream::report ? &state.report : &state.messages;
  if (next == state.current) return;
  flush(*state.current);
  state.current = next;
}

void writeText(std::string_view text) {
  StreamState& stream = *state.current;
  if (isReport(stream) && reportIsStopped()) return;
  if (stream.buffer.size() + text.size() > outputCapacity) {
    // Flushing only between texts keeps a character of a multi-byte code page whole.
    flush(stream);
    if (text.size() >= outputCapacity) {
      stream.buffer.assign(text);
      flush(stream);
      return;
    }
  }
  stream.buffer.append(text);
}

void writeLineEnd() { writeText("\r\n"); }

void setTextColour(int foreground) {
  if (!usable(state.colourConsole) || !state.coloursShown) return;
  // Background 0: the tool never changes it.
  const int attribute = foreground & 15;
  if (attribute == state.attributeSet) return;
  // The text written so far must show in the colour in force before this change.
  if (state.current->isConsole) flush(*state.current);
  if (SetConsoleTextAttribute(state.colourConsole, static_cast<WORD>(attribute)) != 0) {
    state.attributeSet = attribute;
  }
}

bool pollKey() {
  if (state.keySeenWhileWriting) {
    // The report goes on from here: the "^C" that follows is written.
    state.keySeenWhileWriting = false;
    return true;
  }
  if (!usable(state.keyboard) || !state.throttle.due()) return false;
  return keyWaiting();
}

bool outputStopped() { return reportIsStopped(); }

OutputFault outputFault() { return state.fault; }
