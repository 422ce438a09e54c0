// A console channel that records what the tool writes, for tests: the bytes, the colour
// changes between them, and key presses answered at chosen polls.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ColourChange {
  std::size_t position;  // the number of bytes written before the change
  int colour;
};

struct Recording {
  std::string bytes;
  std::vector<ColourChange> colours;
  std::size_t polls = 0;
  std::size_t keyAtPoll = 0;  // the poll (counted from 1) that answers yes; 0 for none
};

// The recording, emptied by resetRecording().
Recording& recording();
void resetRecording();

// The bytes with every colour change shown in their place as "{N}", N the colour.
std::string recordedWithColours();
