// Frame lists, the form in which render managers and sequence tools take frames: single
// frames, ranges and ranges with a step, separated by commas ("1017,1042,1091-1100",
// "1001-1099x2"). Read for --expect, written by --frames and the JSON's "missing_frames".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/number.h"

// The numbers first, first + step, first + 2 step ... up to last, which is on the step.
struct FrameRange {
  Number first;
  Number last;
  std::int64_t step = 1;
};

// Ranges in rising order that share no number and none of whose bounds lies inside another.
using FrameList = std::vector<FrameRange>;

constexpr std::int64_t largestStep = 1000000000;

// The last number of first, first + step, ... that is not above `last` (first <= last).
Number lastOnStep(const Number& first, const Number& last, std::int64_t step);

// How many numbers the range holds.
Number frameCount(const FrameRange& range);

// Reads a frame list: terms "N", "FIRST-LAST" and "FIRST-LASTxSTEP" separated by commas, in any
// order, with decimal numbers of any length, FIRST not above LAST and STEP from 1 to
// largestStep. A range's last number becomes the last on its step. Answers what is wrong with
// the text (the empty text when nothing is), and then leaves `frames` empty.
std::string readFrameList(std::string_view text, FrameList& frames);

// Writes rising numbers as a frame list, each run in the shorter form: "1091-1100" for
// neighbours, "1001-1099x2" for a run of a step, the numbers one by one where that is no
// longer. Holds back one run at most, so that a list of a million runs streams.
class FrameListText {
 public:
  // Adds first, first + step, ... last (on the step), all above the numbers added before.
  void add(const Number& first, const Number& last, std::int64_t step, std::string& out);
  // Writes what is held back; the next number added starts a new list.
  void finish(std::string& out);

 private:
  // The run held back: no number, one, two (first_ and last_), or more, step_ apart.
  enum class Held { none, one, two, more };
  void writeHeld(std::string& out);
  void writeOne(const Number& number, std::string& out);

  Held held_ = Held::none;
  Number first_;
  Number last_;
  Number step_;  // two numbers that were added one by one may be any distance apart
  bool wroteAny_ = false;
};
