// What the scans find, as data: a sequence of the report, or a series of the answers a script
// reads, is the text around its number, the width of its numbers, its spans of present and
// missing numbers in rising order, and its totals. The scans hand these over one at a time, as
// they find them, and each answer is a writer of them: nothing is held beyond the span at hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/number.h"

// Numbers from first to last, both included, `step` apart: present in the names, or missing
// (a gap). A series with a step hands over, where asked, the numbers present off its step as
// spans of one number each, present and `offStep`: they are neither present nor missing.
struct NumberSpan {
  Number first;
  Number last;
  bool present = true;
  std::int64_t step = 1;
  bool offStep = false;
  // A gap whose numbers only files of zero bytes hold, where the reader keeps them apart
  // (SeriesReader's Empties::apart).
  bool empty = false;
};

// What is known of a sequence or a series before its first span.
struct SeriesHead {
  std::string_view before;  // the text before the number, as its first name has it
  std::string_view after;   // the text after the number; a sequence's is known only at its end
  std::size_t width = 1;    // numbers are written with leading zeros up to this many digits
  std::int64_t step = 1;    // of a series, the step of its numbers; 0 where its ranges mix steps
};

// What is known once its last span has been read.
struct SeriesTotals {
  std::string_view after;  // the text after the number (of a sequence: its last name's)
  Number first;            // the first number of its first span
  Number last;             // the last number of its last span
  Number missing;          // the numbers of its gaps
  Number expected = 0;     // of a series: the numbers it should hold, present or missing
  Number offStep = 0;      // of a series: the numbers present that it doesn't expect
  Number empty = 0;        // those of them that only files of zero bytes hold (series only)

  Number span() const { return last - first + 1; }
};
