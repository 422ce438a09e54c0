// A console channel that records what the tool writes, for tests: the bytes, the colour
// changes between them, and key presses answered at chosen polls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"

struct ColourChange {
  std::size_t position;  // the number of bytes written before the change
  int colour;
};

struct RecordedStream {
  std::string bytes;
  std::vector<ColourChange> colours;
};

// A progress line shown, and where each stream stood when it was erased.
struct ProgressEvent {
  std::string line;
  std::size_t reportBytesAtErase = SIZE_MAX;  // SIZE_MAX while it is shown
  std::size_t messageBytesAtErase = SIZE_MAX;
};

struct Recording {
  RecordedStream report;    // standard output
  RecordedStream messages;  // standard error
  OutputStream current = OutputStream::report;
  ColourChoice colourChoice = ColourChoice::automatic;
  OutputForm outputForm = OutputForm::text;
  std::size_t polls = 0;
  std::size_t keyAtPoll = 0;  // the poll (counted from 1) that answers yes; 0 for none
  // Standard output takes this many bytes, then fails as `fault` says.
  std::size_t faultAfterBytes = SIZE_MAX;
  OutputFault fault;
  bool faulted = false;
  std::size_t progressColumns = 0;  // what progressLineColumns() answers: 0, no line is shown
  bool reportOnTerminal = false;    // what reportOnTerminal() answers
  std::vector<ProgressEvent> progress;
};

// The recording, emptied by resetRecording().
Recording& recording();
void resetRecording();

// The bytes of standard output with every colour change shown in its place as "{N}", N the
// colour; and the same for standard error.
std::string recordedWithColours();
std::string recordedMessagesWithColours();
