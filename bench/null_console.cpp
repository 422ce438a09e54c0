// A console channel that discards everything, linked into the benchmarks in place of the
// real one so that they measure the tool's own work and not a terminal or a disk. It keeps
// a count of the bytes, which stops the compiler from dropping the writes.
#include "null_console.h"

#include "console/console.h"

namespace {

std::size_t discarded = 0;

}  // namespace

std::size_t discardedBytes() { return discarded; }

void initConsole() {}
void chooseColours(ColourChoice) {}
void chooseOutputForm(OutputForm) {}
void closeConsole() {}
void useStream(OutputStream) {}
void writeText(std::string_view text) { discarded += text.size(); }
void writeLineEnd() { discarded += 1; }
void setTextColour(int) {}
bool outputStopped() { return false; }
OutputFault outputFault() { return {}; }
bool coloursShown() { return false; }
bool reportOnTerminal() { return false; }
bool pollKey() { return false; }
bool pollKeyNow() { return false; }
std::size_t progressLineColumns() { return 0; }
void showProgressLine(std::string_view) {}
void clearProgressLine() {}
WindowSize liveViewWindow() { return {}; }
void startFrame() {}
void showFrame(std::string_view) {}
void dropFrame() {}
void showStatusLine(std::string_view) {}
bool windowResized() { return false; }
