// Runs Gapwarden.exe on a console of its own, made with the pseudo-console API, so that the
// tests can see what a user at a console sees: the characters and colours on the screen and
// the effect of key presses.
#pragma once

#include <string>
#include <vector>

struct ConsoleRequest {
  std::string input = "console";   // standard input: "console", "nul" or a file path
  std::string output = "console";  // standard output: "console" or a file path
  std::string events;              // input events typed ahead, before the start (see the holder)
  std::wstring program;            // Gapwarden.exe unless set: the program's Windows path
  std::wstring tail;               // Gapwarden's command tail
  std::string controlEvent;        // "ctrl+c" or "ctrl+break", raised once the console is set
  std::string runEvents;           // input events that come while Gapwarden runs,
  long afterCharacters = 1;        // once this many characters are on the screen
};

struct ScreenRow {
  std::wstring text;    // trailing spaces removed
  std::string colours;  // one hexadecimal foreground digit per character of the text
  std::string backgrounds;  // the same for the background
};

struct ConsoleRun {
  unsigned long exitCode = 0xFFFFFFFF;
  unsigned long inputMode = 0;   // of the console's input buffer after the run
  unsigned long outputMode = 0;  // of the screen after the run
  unsigned attribute = 0;        // the screen's text attribute after the run
  bool eventWhileRunning = false;  // the control event came before Gapwarden ended
  unsigned long width = 0;       // of the screen, in characters
  long runEventsAt = -1;         // the cursor's place (row * width + column) once the run's
                                 // events were in; -1 when Gapwarden ended before
  std::vector<ScreenRow> rows;   // the screen up to the cursor's row, or the last row below it
                                 // that holds a character
  bool ran = false;              // whether the console and the result came about
};

ConsoleRun runInConsole(const ConsoleRequest& request);

// The text of the rows joined with "\n", for comparing whole screens.
std::wstring screenText(const ConsoleRun& run);
