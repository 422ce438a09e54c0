// The console channel: every byte the tool shows and every colour change goes through these
// operations, and the keyboard is polled here. Each platform has one implementation; the tests
// link a recording one in its place.
#pragma once

#include <string_view>

// Console text colours the tool uses, as foreground numbers over black.
inline constexpr int COLOUR_BRIGHT_WHITE = 15;
inline constexpr int COLOUR_LIGHT_GREY = 7;
inline constexpr int COLOUR_BRIGHT_RED = 12;
inline constexpr int COLOUR_BRIGHT_GREEN = 10;
inline constexpr int COLOUR_YELLOW = 14;

// Prepares the console once at start: finds the colour console, opens the keyboard and keeps
// Ctrl+C from ending the tool. Failures are ignored.
void initConsole();

// Writes what is still buffered and hands the terminal back as it was found. Called once,
// after the tool's last output.
void closeConsole();

// Writes the bytes unchanged to standard output. Failed writes are not reported.
void writeText(std::string_view text);

// Writes CR LF to standard output.
void writeLineEnd();

// Sets the colour of the text written after the call, on the colour console only; never
// writes into a redirected standard output. Does nothing without a colour console.
void setTextColour(int foreground);

// Answers, without waiting, whether a key was pressed, and consumes that key press.
bool pollKey();
