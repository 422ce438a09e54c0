// The console channel on a Windows console: the report buffered into standard output, messages
// into standard error, colours as console text attributes, key presses read from the console's
// input buffer. The tool's text is UTF-8: a console gets its characters, a file or pipe the
// bytes of the ANSI code page. A watch's live view catches the text and colours of a frame and
// hands them to live_console_windows to draw.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/key_event.h"
#include "console/key_poll_throttle.h"
#include "console/live_console_windows.h"
#include "console/system_reason_windows.h"
#include "console/wide_text.h"

namespace {

constexpr std::size_t outputCapacity = 256 * 1024;
// Text for the console goes out in pieces this small, and the keyboard is read before each
// piece once this much has gone out since the last look, so that a key stops a long report at
// once, however its colour changes cut it up. Older consoles also refuse very long
// WriteConsoleW calls.
constexpr std::size_t consolePieceUnits = 4096;

// Whether the ANSI code page has a character, learnt as characters come (for HTML).
enum class Held : unsigned char { unknown, yes, no };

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
  // What the console had at the start, given back on the way out.
  WORD background = 0;  // the colour console's background, kept under the tool's colours
  WORD savedAttribute = 0;
  bool attributeSaved = false;
  DWORD savedOutputMode = 0;
  bool outputModeSaved = false;
  DWORD savedInputMode = 0;
  bool inputModeSaved = false;
  DWORD savedKeyboardMode = 0;  // where the live view asked the keyboard for size events
  bool keyboardModeSaved = false;
  OutputForm form = OutputForm::text;
  bool codePageHasAll = false;  // the ANSI code page is UTF-8
  std::vector<Held> held;       // by character below U+10000, filled as characters come
  std::u16string units;         // the text of one write as UTF-16
  std::string converted;        // the text of one write in the ANSI code page
  std::size_t unitsSinceKeyLook = 0;
  KeyPollThrottle throttle;
  bool keySeenWhileWriting = false;
  OutputFault fault;
  std::size_t progressCells = 0;  // the cells a progress line on the console may cover; 0: none
  // The live view of a watch: while framing, every write of either stream goes into the frame.
  bool framing = false;
  std::vector<FramePiece> frame;
  std::string frameMessages;  // a frame's messages for a standard error that is no console
  WORD frameAttribute = 0;  // the attribute of the frame's text written next
  ConsoleLiveView liveView;
  bool windowChanged = false;  // a size event came, or the size differs from the one last seen
  COORD seenBuffer{0, 0};
  SMALL_RECT seenWindow{0, 0, 0, 0};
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

// Gives the console back its attribute and modes as they were at the start.
void restoreConsole() {
  if (state.attributeSaved && state.attributeSet != -1) {
    SetConsoleTextAttribute(state.colourConsole, state.savedAttribute);
    state.attributeSet = -1;
  }
  if (state.outputModeSaved) SetConsoleMode(state.colourConsole, state.savedOutputMode);
  // The keyboard first: where standard input is the console, it is the same input buffer.
  if (state.keyboardModeSaved) SetConsoleMode(state.keyboard, state.savedKeyboardMode);
  if (state.inputModeSaved) SetConsoleMode(state.input, state.savedInputMode);
}

// Ctrl+C and Ctrl+Break are keys the report sees. The console closing, a logoff or a shutdown
// end the process once the handler returns: the console is given back first.
BOOL WINAPI onControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return TRUE;
    case CTRL_CLOSE_EVENT:
      restoreConsole();
      return TRUE;
    default:
      restoreConsole();
      return FALSE;
  }
}

// A crash gives the console back too, then goes on as a crash.
LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  restoreConsole();
  return EXCEPTION_CONTINUE_SEARCH;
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
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) state.windowChanged = true;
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

// A console shows the characters themselves, through its UTF-16 interface.
void writeToConsole(StreamState& stream, std::string_view text) {
  state.units.clear();
  appendUtf16FromUtf8(text, state.units);
  const auto* units = reinterpret_cast<const wchar_t*>(state.units.data());
  std::size_t left = state.units.size();
  while (left > 0) {
    if (isReport(stream) && state.unitsSinceKeyLook >= consolePieceUnits) {
      state.unitsSinceKeyLook = 0;
      if (keyWaiting()) {
        state.keySeenWhileWriting = true;
        return;
      }
    }
    std::size_t piece = left < consolePieceUnits ? left : consolePieceUnits;
    // Keep a surrogate pair together.
    if (piece < left && units[piece - 1] >= 0xD800 && units[piece - 1] <= 0xDBFF) --piece;
    DWORD written = 0;
    if (WriteConsoleW(stream.handle, units, static_cast<DWORD>(piece), &written, nullptr) == 0) {
      noteFault(stream, GetLastError());
      return;
    }
    if (written == 0) return;
    units += written;
    left -= written;
    state.unitsSinceKeyLook += written;
  }
}

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Appends UTF-16 text in the ANSI code page. No look-alikes for what it lacks ("7" for a
// fullwidth "７", "a" for "ā"): they would show digits and names that aren't there; "?" is the
// one sign of a character lost.
void appendInCodePage(std::u16string_view text, std::string& out) {
  if (text.empty()) return;
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  // A UTF-8 code page has every character and takes neither flag nor default character.
  const DWORD flags = state.codePageHasAll ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* lacking = state.codePageHasAll ? nullptr : "?";
  const int size = WideCharToMultiByte(CP_ACP, flags, wide, length, nullptr, 0, lacking, nullptr);
  if (size <= 0) return;
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_ACP, flags, wide, length, out.data() + start, size, lacking, nullptr);
}

// Whether the ANSI code page holds the character, so that HTML can give it as it is.
bool codePageHas(char32_t code) {
  if (code < 0x80 || state.codePageHasAll) return true;
  if (code >= 0x10000) return false;  // no ANSI code page but UTF-8 has these
  if (state.held.empty()) state.held.resize(0x10000, Held::unknown);
  Held& held = state.held[code];
  if (held == Held::unknown) {
    const wchar_t unit = static_cast<wchar_t>(code);
    char bytes[8];
    BOOL lacking = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &unit, 1, bytes,
                                         sizeof bytes, nullptr, &lacking);
    held = size > 0 && !lacking ? Held::yes : Held::no;
  }
  return held == Held::yes;
}

void appendCharacterReference(char32_t code, std::string& out) {
  constexpr char hexDigits[] = "0123456789ABCDEF";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = hexDigits[code & 15];
    code >>= 4;
  } while (code != 0);
  out += "&#x";
  while (count > 0) out += digits[--count];
  out += ';';
}

// The tool's UTF-8 text in the ANSI code page, "?" for a character the code page lacks, or in
// HTML its numeric character reference (&#x5199;), so that the page loses nothing. A lone half
// of a surrogate pair is no character: "?" in both.
const std::string& inCodePage(std::string_view text, bool html) {
  std::string& out = state.converted;
  out.clear();
  std::u16string& run = state.units;  // characters the code page has, converted together
  run.clear();
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = utf8CharacterAt(text, i);
    i += character.length;
    const char32_t code = character.code;
    const bool lone = isSurrogate(code);
    if (!lone && (html ? codePageHas(code) : state.codePageHasAll || code < 0x10000)) {
      appendUtf16(code, run);
      continue;
    }
    appendInCodePage(run, out);
    run.clear();
    if (html && !lone) {
      appendCharacterReference(code, out);
    } else {
      out += '?';
    }
  }
  appendInCodePage(run, out);
  return out;
}

// The bytes a file or pipe gets for the tool's UTF-8 text.
std::string_view bytesForFile(const StreamState& stream) {
  const OutputForm form = isReport(stream) ? state.form : OutputForm::text;
  if (form == OutputForm::utf8 || isAscii(stream.buffer)) return stream.buffer;
  return inCodePage(stream.buffer, form == OutputForm::html);
}

// Writes UTF-16 text to standard error's console as it is, failures ignored: a progress line
// that can't be shown changes nothing else.
void writeProgressUnits(std::u16string_view units) {
  while (!units.empty()) {
    DWORD written = 0;
    if (WriteConsoleW(state.messages.handle, reinterpret_cast<const wchar_t*>(units.data()),
                      static_cast<DWORD>(units.size()), &written, nullptr) == 0 ||
        written == 0) {
      return;
    }
    units.remove_prefix(written);
  }
}

void flush(StreamState& stream) {
  if (isReport(stream) && reportIsStopped()) {
    stream.buffer.clear();
    return;
  }
  if (!stream.buffer.empty()) {
    clearProgressLine();
    if (stream.isConsole) {
      writeToConsole(stream, stream.buffer);
    } else {
      const std::string_view bytes = bytesForFile(stream);
      writeBytes(stream, bytes.data(), bytes.size());
    }
  }
  stream.buffer.clear();
}

}  // namespace

void initConsole() {
  state.report.buffer.reserve(outputCapacity);
  state.codePageHasAll = GetACP() == CP_UTF8;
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
  SetUnhandledExceptionFilter(onCrash);
  if (usable(state.colourConsole)) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(state.colourConsole, &info) != 0) {
      state.savedAttribute = info.wAttributes;
      state.background = info.wAttributes & 0xF0;
      state.attributeSaved = true;
    }
    state.outputModeSaved = GetConsoleMode(state.colourConsole, &state.savedOutputMode) != 0;
    SetConsoleMode(state.colourConsole, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
  }
  // No processed input: Ctrl+C typed at the console becomes a key press the report sees.
  if (usable(state.input)) {
    state.inputModeSaved = GetConsoleMode(state.input, &state.savedInputMode) != 0;
    SetConsoleMode(state.input, 0);
  }
  // Write access too: FlushConsoleInputBuffer needs it.
  state.keyboard = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
  // Keys typed before the tool started were meant for what ran before it.
  if (usable(state.keyboard)) FlushConsoleInputBuffer(state.keyboard);
}

void chooseColours(ColourChoice choice) { state.coloursShown = choice != ColourChoice::never; }

void chooseOutputForm(OutputForm form) {
  if (form == state.form) return;
  flush(state.report);  // what was written before is of the form in force then
  state.form = form;
}

void closeConsole() {
  clearProgressLine();
  flush(state.report);
  flush(state.messages);
  restoreConsole();
}

void useStream(OutputStream stream) {
  StreamState* next = stream == OutputStream::report ? &state.report : &state.messages;
  if (next == state.current) return;
  flush(*state.current);
  state.current = next;
}

// Text caught into the frame of the live view, in the attribute in force.
void appendToFrame(std::string_view text) {
  if (state.frame.empty() || state.frame.back().attribute != state.frameAttribute) {
    state.frame.push_back({state.frameAttribute, {}});
  }
  appendUtf16FromUtf8(text, state.frame.back().text);
}

void writeText(std::string_view text) {
  StreamState& stream = *state.current;
  if (isReport(stream) && reportIsStopped()) return;
  if (state.framing) {
    // Messages for a standard error that is not the console wait for the last frame.
    if (&stream == &state.messages && !stream.isConsole) {
      state.frameMessages.append(text);
    } else {
      appendToFrame(text);
    }
    return;
  }
  if (stream.buffer.size() + text.size() > outputCapacity) {
    // Flushing only between texts keeps a UTF-8 character whole.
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
  // The console's own background stays under every colour.
  const int attribute = state.background | (foreground & 15);
  if (state.framing) {
    state.frameAttribute = static_cast<WORD>(attribute);
    return;
  }
  if (attribute == state.attributeSet) return;
  // The text written so far must show in the colour in force before this change.
  if (state.current->isConsole) flush(*state.current);
  if (SetConsoleTextAttribute(state.colourConsole, static_cast<WORD>(attribute)) != 0) {
    state.attributeSet = attribute;
  }
}

bool coloursShown() { return usable(state.colourConsole) && state.coloursShown; }

bool reportOnTerminal() { return state.report.isConsole; }

bool pollKey() {
  if (state.keySeenWhileWriting) {
    // The report goes on from here: the "^C" that follows is written.
    state.keySeenWhileWriting = false;
    return true;
  }
  if (!usable(state.keyboard) || !state.throttle.due()) return false;
  return keyWaiting();
}

bool pollKeyNow() {
  if (state.keySeenWhileWriting) return pollKey();
  return keyWaiting();
}

bool outputStopped() { return reportIsStopped(); }

OutputFault outputFault() { return state.fault; }

std::size_t progressLineColumns() {
  if (!state.messages.isConsole) return 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(state.messages.handle, &info) == 0 || info.dwSize.X < 2) return 0;
  // One column stays free: a line that fills the last one moves the cursor to the next line.
  return static_cast<std::size_t>(info.dwSize.X) - 1;
}

void showProgressLine(std::string_view line) {
  const std::size_t columns = progressLineColumns();
  if (columns == 0) return;
  flush(state.report);
  flush(state.messages);
  std::u16string units;
  appendUtf16FromUtf8(line, units);
  // Characters from U+1100 on are counted as two cells, as the wide ones of East Asian scripts
  // take: a line cut too short is still one line.
  std::size_t cells = 0;
  std::size_t length = 0;
  while (length < units.size()) {
    const char16_t unit = units[length];
    const bool pair = unit >= 0xD800 && unit <= 0xDBFF && length + 1 < units.size();
    const std::size_t width = unit < 0x1100 ? 1 : 2;
    if (cells + width > columns) break;
    cells += width;
    length += pair ? 2 : 1;
  }
  units.resize(length);
  clearProgressLine();
  writeProgressUnits(u"\r" + units);
  state.progressCells = cells;
}

void clearProgressLine() {
  if (state.progressCells == 0) return;
  std::u16string blank = u"\r";
  blank.append(state.progressCells, u' ');
  blank += u'\r';
  state.progressCells = 0;
  writeProgressUnits(blank);
}

WindowSize liveViewWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!state.report.isConsole || GetConsoleScreenBufferInfo(state.report.handle, &info) == 0 ||
      info.dwSize.X < 2) {
    return {};
  }
  return {static_cast<std::size_t>(info.srWindow.Bottom - info.srWindow.Top + 1),
          static_cast<std::size_t>(info.dwSize.X)};
}

void startFrame() {
  flush(state.report);
  flush(state.messages);
  // The console tells of a change of its size among the input events once asked to.
  if (!state.keyboardModeSaved && usable(state.keyboard) &&
      GetConsoleMode(state.keyboard, &state.savedKeyboardMode) != 0) {
    state.keyboardModeSaved = true;
    SetConsoleMode(state.keyboard, state.savedKeyboardMode | ENABLE_WINDOW_INPUT);
  }
  state.frame.clear();
  state.frameAttribute = state.attributeSet != -1 ? static_cast<WORD>(state.attributeSet)
                                                  : state.savedAttribute;
  state.framing = true;
}

namespace {

// The status line cut to one row, a column left free: a line that fills the last one moves
// the cursor to the next.
std::u16string statusUnits(std::string_view status, std::size_t columns) {
  std::u16string units;
  appendUtf16FromUtf8(status, units);
  if (columns > 1 && units.size() > columns - 1) units.resize(columns - 1);
  return units;
}

}  // namespace

void showFrame(std::string_view status) {
  state.framing = false;
  const std::size_t columns = liveViewWindow().columns;
  if (columns > 0 && !reportIsStopped()) {
    state.frame.push_back({state.frameAttribute, statusUnits(status, columns)});
    state.liveView.drawFrame(state.report.handle, state.frame, state.savedAttribute);
  }
  state.frame.clear();
  // The last frame (no status line) is the run's report: its messages go where the run's go,
  // once; those of the frames before it would repeat them at every change.
  if (status.empty() && !state.frameMessages.empty()) {
    state.messages.buffer.append(state.frameMessages);
    flush(state.messages);
  }
  state.frameMessages.clear();
}

void dropFrame() {
  state.framing = false;
  state.frame.clear();
  state.frameMessages.clear();
}

void showStatusLine(std::string_view status) {
  const std::size_t columns = liveViewWindow().columns;
  if (columns == 0 || reportIsStopped()) return;
  flush(state.report);
  flush(state.messages);
  state.liveView.drawStatus(state.report.handle, statusUnits(status, columns));
}

bool windowResized() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (state.report.isConsole && GetConsoleScreenBufferInfo(state.report.handle, &info) != 0) {
    const SMALL_RECT& window = info.srWindow;
    const bool sameWindow =
        window.Right - window.Left == state.seenWindow.Right - state.seenWindow.Left &&
        window.Bottom - window.Top == state.seenWindow.Bottom - state.seenWindow.Top;
    if (state.seenBuffer.X != 0 && (info.dwSize.X != state.seenBuffer.X || !sameWindow)) {
      state.windowChanged = true;
    }
    state.seenBuffer = info.dwSize;
    state.seenWindow = window;
  }
  const bool changed = state.windowChanged;
  state.windowChanged = false;
  return changed;
}
