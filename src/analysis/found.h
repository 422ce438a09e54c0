// What the scans find, as data: a sequence of the report, or a series of the answers a script
// reads, is the text around its number, the width of its numbers, its spans of present and
// missing numbers in rising order, and its totals. The scans hand these over one at a time, as
// they find them, and each answer is a writer of them: nothing is held beyond the span at hand.
#pragma once

#include <cstddef>
#include <string_view>

#include "analysis/number.h"

// Numbers from first to last, both included: present in the names, or missing (a gap).
struct NumberSpan {
  Number first;
  Number last;
  bool present = true;
  // A gap whose numbers only files of zero bytes hold, where the reader keeps them apart
  // (SeriesReader's Empties::apart).
  bool empty = false;
};

// What is known of a sequence or a series before its first span.
struct SeriesHead {
  std::string_view before;  // the text before the number, as its first name has it
  std::string_view after;   // the text after the number; a sequence's is known only at its end
  std::size_t width = 1;    // numbers are written with leading zeros up to this many digits
};

// What is known once its last span has been read.
struct SeriesTotals {
  std::string_view after;  // the text after the number (of a sequence: its last name's)
  Number first;            // the first number of its first span
  Number last;             // the last number of its last span
  Number missing;          // the numbers of its gaps
  Number empty = 0;        // those of them that only files of zero bytes hold (series only)

  Number span() const { return last - first + 1; }
  Number present() const { return span() - missing; }
};
