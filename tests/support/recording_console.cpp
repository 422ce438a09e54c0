#include "support/recording_console.h"

#include "console/console.h"

namespace {

Recording current;

}  // namespace

Recording& recording() { return current; }

void resetRecording() { current = Recording{}; }

std::string recordedWithColours() {
  std::string shown;
  std::size_t written = 0;
  for (const ColourChange& change : current.colours) {
    shown.append(current.bytes, written, change.position - written);
    written = change.position;
    // Piece by piece: GCC 12 at -O3 warns (-Wrestrict) about "{" + std::string, wrongly.
    shown += '{';
    shown += std::to_string(change.colour);
    shown += '}';
  }
  shown.append(current.bytes, written);
  return shown;
}

void initConsole() {}
void closeConsole() {}
void writeText(std::string_view text) { current.bytes.append(text); }
void writeLineEnd() { current.bytes.append("\r\n"); }
void setTextColour(int foreground) { current.colours.push_back({current.bytes.size(), foreground}); }
bool pollKey() { return ++current.polls == current.keyAtPoll; }
