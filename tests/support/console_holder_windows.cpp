// A helper program for the console tests. Started inside a console, it plays the user: it
// puts input events into the console's input buffer, runs Gapwarden.exe on that console,
// then records what the screen shows, cell by cell, with each cell's colour.
//
// Its one argument is a request file of seven UTF-8 lines: where standard input comes from
// ("console", "nul", "idle" for a pipe that no one writes to until Gapwarden ends, or a file
// path), where standard output goes ("console" or a file path),
// the input events waiting before the start (see below), Gapwarden's full command line, a
// control event to raise once Gapwarden has prepared the console ("ctrl+c", "ctrl+break" or
// nothing), the input events to put in while Gapwarden runs, and how many characters must be
// on the screen before they go in. The result goes to the request's path with ".out" appended:
// the exit code, the console's input mode, output mode and text attribute after the run,
// whether the control event came while Gapwarden was still running, the screen's width, the
// cursor's place (row times width plus column) right after the events of the run went in (-1
// when they didn't), then two lines per screen row up to the cursor's row (or the last row
// below it that holds a character), the row's text in UTF-8 and one hexadecimal colour digit
// per character.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/utf8_windows.h"

namespace {

INPUT_RECORD keyEvent(bool down, WORD scanCode, WORD virtualKey, wchar_t character,
                      DWORD controlKeys = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualScanCode = scanCode;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = controlKeys;
  return record;
}

// Events by name, separated by commas: "shift", "ctrl" and "capslock" (presses without a
// character), "release" (a release of the letter q), "mouse", "focus", "size", "q" (a press
// of the letter q), "ctrl+c" (Ctrl+C as a console without processed input delivers it).
std::vector<INPUT_RECORD> eventsNamed(const std::string& names) {
  std::vector<INPUT_RECORD> events;
  std::stringstream list(names);
  std::string name;
  while (std::getline(list, name, ',')) {
    if (name == "shift") {
      events.push_back(keyEvent(true, 42, VK_SHIFT, 0, SHIFT_PRESSED));
    } else if (name == "ctrl") {
      events.push_back(keyEvent(true, 29, VK_CONTROL, 0, LEFT_CTRL_PRESSED));
    } else if (name == "capslock") {
      events.push_back(keyEvent(true, 58, VK_CAPITAL, 0, CAPSLOCK_ON));
    } else if (name == "release") {
      events.push_back(keyEvent(false, 16, 'Q', L'q'));
    } else if (name == "q") {
      events.push_back(keyEvent(true, 16, 'Q', L'q'));
    } else if (name == "ctrl+c") {
      events.push_back(keyEvent(true, 46, 'C', 3, LEFT_CTRL_PRESSED));
    } else if (name == "mouse") {
      INPUT_RECORD record{};
      record.EventType = MOUSE_EVENT;
      record.Event.MouseEvent.dwMousePosition = {5, 5};
      record.Event.MouseEvent.dwEventFlags = MOUSE_MOVED;
      events.push_back(record);
    } else if (name == "focus") {
      INPUT_RECORD record{};
      record.EventType = FOCUS_EVENT;
      record.Event.FocusEvent.bSetFocus = TRUE;
      events.push_back(record);
    } else if (name == "size") {
      INPUT_RECORD record{};
      record.EventType = WINDOW_BUFFER_SIZE_EVENT;
      record.Event.WindowBufferSizeEvent.dwSize = {120, 40};
      events.push_back(record);
    }
  }
  return events;
}

constexpr DWORD outputModeOfGapwarden = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
// Rows enough for the long reports of the key tests, so that nothing scrolls away.
constexpr SHORT screenRows = 2000;

long cursorPlace(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(screen, &info) == 0) return -1;
  return long{info.dwCursorPosition.Y} * info.dwSize.X + info.dwCursorPosition.X;
}

// Gapwarden runs once its output is on the screen: keys it sees then were pressed during the
// run, not typed ahead (those it discards at its start). Answers where the cursor was once the
// events were in, -1 when Gapwarden ended first.
long putEventsWhileRunning(HANDLE process, HANDLE screen, HANDLE keyboard,
                           const std::vector<INPUT_RECORD>& events, long afterCharacters) {
  const ULONGLONG deadline = GetTickCount64() + 20000;
  while (cursorPlace(screen) < afterCharacters) {
    if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT || GetTickCount64() > deadline) return -1;
    Sleep(0);
  }
  DWORD written = 0;
  WriteConsoleInputW(keyboard, events.data(), static_cast<DWORD>(events.size()), &written);
  return cursorPlace(screen);
}

HANDLE openInheritable(const std::wstring& name, DWORD access, DWORD creation) {
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &security, creation,
                     0, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  if (argc < 2) return 100;
  const std::filesystem::path requestPath = argv[1];
  std::ifstream request(requestPath);
  std::string inputFrom, outputTo, eventNames, commandLine, controlEvent, runEventNames;
  long afterCharacters = 0;
  std::getline(request, inputFrom);
  std::getline(request, outputTo);
  std::getline(request, eventNames);
  std::getline(request, commandLine);
  std::getline(request, controlEvent);
  std::getline(request, runEventNames);
  request >> afterCharacters;

  const HANDLE screen = openInheritable(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  const HANDLE keyboard = openInheritable(L"CONIN$", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (screen == INVALID_HANDLE_VALUE || keyboard == INVALID_HANDLE_VALUE) return 101;
  // A known state before the run: a foreign colour, the waiting events and nothing else in
  // the input buffer, the default input mode. The events go in without processed input, so
  // that the console keeps a Ctrl+C as a key instead of raising a control event.
  CONSOLE_SCREEN_BUFFER_INFO before{};
  GetConsoleScreenBufferInfo(screen, &before);
  SetConsoleScreenBufferSize(screen, {before.dwSize.X, screenRows});
  SetConsoleTextAttribute(screen, FOREGROUND_BLUE | BACKGROUND_GREEN);
  SetConsoleMode(keyboard, 0);
  FlushConsoleInputBuffer(keyboard);
  const std::vector<INPUT_RECORD> events = eventsNamed(eventNames);
  DWORD written = 0;
  if (!events.empty()) {
    WriteConsoleInputW(keyboard, events.data(), static_cast<DWORD>(events.size()), &written);
  }
  SetConsoleMode(keyboard, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  SetConsoleMode(screen, ENABLE_PROCESSED_OUTPUT);

  HANDLE idleWriteEnd = nullptr;
  HANDLE idleReadEnd = nullptr;
  if (inputFrom == "idle") {
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (CreatePipe(&idleReadEnd, &idleWriteEnd, &security, 0) == 0) return 102;
    SetHandleInformation(idleWriteEnd, HANDLE_FLAG_INHERIT, 0);
  }
  const HANDLE input = inputFrom == "console" ? keyboard
                       : inputFrom == "nul"   ? openInheritable(L"NUL", GENERIC_READ, OPEN_EXISTING)
                       : inputFrom == "idle"  ? idleReadEnd
                                              : openInheritable(fromUtf8(inputFrom), GENERIC_READ,
                                                                OPEN_EXISTING);
  const HANDLE output = outputTo == "console"
                            ? screen
                            : openInheritable(fromUtf8(outputTo), GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = screen;
  PROCESS_INFORMATION process{};
  std::wstring line = fromUtf8(commandLine);
  DWORD exitCode = 0xFFFFFFFF;
  bool eventWhileRunning = false;
  long runEventsAt = -1;
  const std::vector<INPUT_RECORD> runEvents = eventsNamed(runEventNames);
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process) != 0) {
    if (!runEvents.empty() && inputFrom == "idle") {
      // Nothing comes on the screen while Gapwarden waits for its input: the keys go in once
      // it has set the console's modes, after it discarded what was typed ahead.
      const ULONGLONG deadline = GetTickCount64() + 10000;
      DWORD mode = 0;
      while (GetConsoleMode(screen, &mode) != 0 && mode != outputModeOfGapwarden &&
             WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT &&
             GetTickCount64() < deadline) {
        Sleep(1);
      }
      Sleep(100);
    }
    if (!runEvents.empty()) {
      runEventsAt = putEventsWhileRunning(process.hProcess, screen, keyboard, runEvents,
                                          afterCharacters);
    }
    if (!controlEvent.empty()) {
      // Gapwarden sets the screen's output mode once its control handler is in place.
      const ULONGLONG deadline = GetTickCount64() + 10000;
      DWORD mode = 0;
      while (GetConsoleMode(screen, &mode) != 0 && mode != outputModeOfGapwarden &&
             WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT &&
             GetTickCount64() < deadline) {
        Sleep(1);
      }
      eventWhileRunning = WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
      // The holder shares the console and must not end at the event itself.
      SetConsoleCtrlHandler(nullptr, TRUE);
      GenerateConsoleCtrlEvent(controlEvent == "ctrl+break" ? CTRL_BREAK_EVENT : CTRL_C_EVENT, 0);
    }
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (output != screen) CloseHandle(output);
  if (idleWriteEnd != nullptr) CloseHandle(idleWriteEnd);

  DWORD inputMode = 0;
  DWORD outputMode = 0;
  GetConsoleMode(keyboard, &inputMode);
  GetConsoleMode(screen, &outputMode);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  GetConsoleScreenBufferInfo(screen, &info);
  std::ofstream result(std::filesystem::path(requestPath.wstring() + L".out"), std::ios::binary);
  result << exitCode << '\n' << inputMode << '\n' << outputMode << '\n' << info.wAttributes << '\n'
         << eventWhileRunning << '\n' << info.dwSize.X << '\n' << runEventsAt << '\n';
  const SHORT width = info.dwSize.X;
  // What stands below the cursor is what a program left there: a live view's old rows.
  SHORT lastRow = info.dwCursorPosition.Y;
  for (SHORT row = static_cast<SHORT>(lastRow + 1); row < info.dwSize.Y; ++row) {
    std::wstring text(static_cast<std::size_t>(width), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(width), {0, row}, &read);
    if (text.find_first_not_of(L' ') != std::wstring::npos) lastRow = row;
  }
  for (SHORT row = 0; row <= lastRow; ++row) {
    std::wstring text(static_cast<std::size_t>(width), L' ');
    std::vector<WORD> colours(static_cast<std::size_t>(width), 0);
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, text.data(), static_cast<DWORD>(width), {0, row}, &read);
    ReadConsoleOutputAttribute(screen, colours.data(), static_cast<DWORD>(width), {0, row}, &read);
    const std::size_t end = text.find_last_not_of(L' ');
    const std::size_t length = end == std::wstring::npos ? 0 : end + 1;
    text.resize(length);
    std::string digits;
    std::string backgrounds;
    for (std::size_t i = 0; i < length; ++i) {
      digits += "0123456789abcdef"[colours[i] & 15];
      backgrounds += "0123456789abcdef"[(colours[i] >> 4) & 15];
    }
    result << toUtf8(text) << '\n' << digits << '\n' << backgrounds << '\n';
  }
  return 0;
}
