// The console channel: every byte the tool shows and every colour change goes through these
// operations, and the keyboard is polled here. Each platform has one implementation; the tests
// link a recording one in its place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/live_frame.h"

// Console text colours the tool uses, as foreground numbers over black.
inline constexpr int COLOUR_BRIGHT_WHITE = 15;
inline constexpr int COLOUR_LIGHT_GREY = 7;
inline constexpr int COLOUR_BRIGHT_RED = 12;
inline constexpr int COLOUR_BRIGHT_GREEN = 10;
inline constexpr int COLOUR_YELLOW = 14;
inline constexpr int COLOUR_BRIGHT_MAGENTA = 13;

// When colours are shown. Automatic: on a terminal (or console) only; a POSIX terminal also
// goes without them when NO_COLOR is set and not empty, or TERM is "dumb".
enum class ColourChoice { automatic, always, never };

// Where writes go: standard output carries the report, standard error the messages.
enum class OutputStream { report, messages };

// What became of standard output.
struct OutputFault {
  enum class Kind {
    none,
    closed,  // its reader went away (a closed pipe, a closed console)
    failed,  // the system refused the bytes (disk full, I/O error)
  };
  Kind kind = Kind::none;
  std::string reason;  // the system's words for a failure
};

// What the bytes of standard output are, for a platform that must convert text on its way out
// (Windows: the tool's text into the ANSI code page of a file or pipe): a report, HTML (where a
// character the code page lacks can be written as a character reference), or UTF-8 that goes
// out as it is (JSON). POSIX writes every form unchanged.
enum class OutputForm { text, html, utf8 };

// Prepares the console once at start: finds the terminals, opens the keyboard, discards keys
// typed before the tool started and keeps Ctrl+C from ending the tool. Failures are ignored.
void initConsole();

// Sets when colours are shown, once the command line has been read. Until then: automatic.
void chooseColours(ColourChoice choice);

// Sets what the bytes written to standard output from now on are. Until then: text.
void chooseOutputForm(OutputForm form);

// Writes what is still buffered and hands the terminal back as it was found. Called once,
// after the tool's last output.
void closeConsole();

// Directs the writes and colour changes that follow to one stream. What the other stream has
// buffered is written first, so that both keep their order on a shared terminal.
void useStream(OutputStream stream);

// Writes the bytes unchanged to the current stream. Failed writes are not reported here:
// outputFault() tells.
void writeText(std::string_view text);

// Writes the platform's line end: LF on POSIX, CR LF on Windows.
void writeLineEnd();

// Sets the colour of the text written after the call, where colours are shown; never
// writes colour into a stream that doesn't show them.
void setTextColour(int foreground);

// Whether standard output is a terminal (a console), known from initConsole on: an answer
// that writes names there shows their control characters as the report does.
bool reportOnTerminal();

// Whether setTextColour can change anything on the current stream now: a writer that knows it
// can't leaves the calls out and writes its text in larger pieces.
bool coloursShown();

// Answers, without waiting, whether a key was pressed, and consumes that key press. A key seen
// while output was being written counts too.
bool pollKey();

// pollKey for a caller that polls seldom, between waits for something else: the keyboard is
// asked every time, where pollKey asks it only once in a while, for callers that poll between
// names of a list of millions.
bool pollKeyNow();

// Whether writing should stop now: standard output failed or was closed, or a key was pressed
// while output was being written (until pollKey() takes it). Cheap: no system call.
bool outputStopped();

// The columns a progress line may take on standard error: 0 where standard error is not a
// terminal (console), and no progress line is ever shown.
std::size_t progressLineColumns();

// Shows a line of progress on standard error, in place of the one shown before: what was
// buffered for either stream goes out first, and the line is cut to progressLineColumns(). It
// is erased before any later byte of either stream reaches its terminal, and when the console
// closes, so that the terminal then shows what it would have shown without it.
void showProgressLine(std::string_view line);

// Erases the progress line now, where one is shown.
void clearProgressLine();

// What became of standard output so far.
OutputFault outputFault();

// The live view of a run that watches folders fill, redrawn in place on standard output's
// terminal.

// Standard output's window where a live view can be drawn there: 0 rows and 0 columns where
// standard output is not a terminal, TERM is dumb, or the platform draws no live view.
WindowSize liveViewWindow();

// Catches every byte written to either stream from now on into a frame of the live view,
// instead of writing it, until showFrame.
void startFrame();

// Draws the frame caught since startFrame, and the status line under it, in place of the frame
// shown before (see liveFrameBytes), in one write. The last frame of a view has no status line:
// where standard error is not the terminal, its messages go there, and those of the frames
// before it nowhere.
void showFrame(std::string_view status);

// Ends the frame caught since startFrame without drawing it: the frame shown before stays.
void dropFrame();

// Draws the status line again, the frame left as it is.
void showStatusLine(std::string_view status);

// Whether the window changed its size since the last call.
bool windowResized();
