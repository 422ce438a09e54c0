/*
 * Answers the console's calls from one Recording held in memory. Settings that a test puts there
 * through recording() choose the answers, and the text, colour changes and progress lines written
 * are kept there for the test to read. useStream decides where later text and colours go. Call
 * resetRecording before setting anything, since it drops settings along with records.
 */
#include "support/recording_console.h"

namespace {

Recording current;

RecordedStream& currentStream() {
  return current.current == OutputStream::report ? current.report : current.messages;
}

// Bytes "abcd" with colour 4 set at position 2 come out as "ab{4}cd". Positions must not decrease,
// or the subtraction below would wrap.
std::string withColours(const RecordedStream& stream) {
  std::string shown;
  std::size_t written = 0;
  for (const ColourChange& change : stream.colours) {
    shown.append(stream.bytes, written, change.position - written);
    written = change.position;
    shown += '{';
    shown += std::to_string(change.colour);
    shown += '}';
  }
  shown.append(stream.bytes, written);
  return shown;
}

// The console erases a progress line before any later byte of either stream.
void eraseProgress() {
  // Only the last line can still be showing, as showProgressLine erases before it adds; a line
  // already erased keeps its first positions.
  if (current.progress.empty() || current.progress.back().reportBytesAtErase != SIZE_MAX) return;
  current.progress.back().reportBytesAtErase = current.report.bytes.size();
  current.progress.back().messageBytesAtErase = current.messages.bytes.size();
}

}  // namespace

Recording& recording() { return current; }

void resetRecording() { current = Recording{}; }

std::string recordedWithColours() { return withColours(current.report); }
std::string recordedMessagesWithColours() { return withColours(current.messages); }

void initConsole() {}
void chooseColours(ColourChoice choice) { current.colourChoice = choice; }
void chooseOutputForm(OutputForm form) { current.outputForm = form; }
void closeConsole() { eraseProgress(); }
void useStream(OutputStream stream) { current.current = stream; }

void writeText(std::string_view text) {
  // This comes before the append, so the erase positions leave out the new text.
  if (!text.empty()) eraseProgress();
  if (current.current == OutputStream::messages) {
    current.messages.bytes.append(text);
    return;
  }
  if (current.faulted) return;
  std::string& bytes = current.report.bytes;
  // With a limit of 10 and 8 bytes held, a 5-byte text keeps 2 bytes and faults; reaching exactly
  // 10 does not.
  if (bytes.size() + text.size() > current.faultAfterBytes) {
    bytes.append(text.substr(0, current.faultAfterBytes - bytes.size()));
    current.faulted = true;
    return;
  }
  bytes.append(text);
}

void writeLineEnd() { writeText("\r\n"); }
void setTextColour(int foreground) {
  RecordedStream& stream = currentStream();
  stream.colours.push_back({stream.bytes.size(), foreground});
}
// Every colour change is recorded, whatever the choice of colours.
bool coloursShown() { return true; }
bool reportOnTerminal() { return current.reportOnTerminal; }
// Equality makes a single poll answer yes, and pollKeyNow advances the same count.
bool pollKey() { return ++current.polls == current.keyAtPoll; }
bool pollKeyNow() { return pollKey(); }
bool outputStopped() { return current.faulted; }
OutputFault outputFault() { return current.faulted ? current.fault : OutputFault{}; }
std::size_t progressLineColumns() { return current.progressColumns; }
void showProgressLine(std::string_view line) {
  if (current.progressColumns == 0) return;
  eraseProgress();
  current.progress.push_back({std::string(line.substr(0, current.progressColumns))});
}
void clearProgressLine() { eraseProgress(); }

// No live view: a watch under the recording console writes its report once, at its end.
WindowSize liveViewWindow() { return {}; }
void startFrame() {}
void showFrame(std::string_view) {}
void dropFrame() {}
void showStatusLine(std::string_view) {}
bool windowResized() { return false; }
