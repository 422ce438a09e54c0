/*
 * Turns frame list text into sorted ranges, and rising numbers back into such text. Reading splits
 * the text at commas, checks each term, sorts the ranges and compares neighbours, and fills the
 * caller's list only once everything has passed. Writing holds back one run and puts it out when
 * the next number can't extend it, so finish has to follow the last add.
 */
#include "analysis/frame_list.h"

#include <algorithm>

namespace {

bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// One term of a list; answers what is wrong with it, or the empty text.
std::string readTerm(std::string_view term, FrameRange& range) {
  const std::size_t dash = term.find('-');
  const std::size_t times = term.find('x');
  const std::string_view first = term.substr(0, std::min(dash, times));
  std::string_view last = first;
  std::string_view step = "1";
  if (dash != std::string_view::npos) {
    last = term.substr(dash + 1, times == std::string_view::npos ? times : times - dash - 1);
    if (times != std::string_view::npos) step = term.substr(times + 1);
  }
  // "5x2" gets past the digit checks as 5 to 5 with step 1, so an x without a dash before it is
  // refused separately.
  if (!isDigits(first) || !isDigits(last) || !isDigits(step) ||
      (times != std::string_view::npos && (dash == std::string_view::npos || times < dash))) {
    return "not a frame, a range or a range with a step: \"" + std::string(term) + "\"";
  }
  const Number stepValue = Number::fromDigits(step);
  if (stepValue < 1 || stepValue > largestStep) {
    return "the step of " + std::string(term) + " is not from 1 to " + std::to_string(largestStep);
  }
  range.first = Number::fromDigits(first);
  // The range check above has to come first, as smallValue is dereferenced here unchecked.
  range.step = *stepValue.smallValue();
  const Number lastValue = Number::fromDigits(last);
  if (range.first > lastValue)
    return "in " + std::string(term) + " the first number is larger than the last";
  range.last = lastOnStep(range.first, lastValue, range.step);
  return {};
}

// The last number is already on the step here, so a message shows "1001-1099x2" for a term read as
// "1001-1100x2".
std::string rangeText(const FrameRange& range) {
  std::string text = numberText(range.first);
  if (range.last != range.first) {
    text += '-';
    range.last.appendDigits(text);
  }
  if (range.step != 1) {
    text += 'x';
    text += std::to_string(range.step);
  }
  return text;
}

}  // namespace

Number lastOnStep(const Number& first, const Number& last, std::int64_t step) {
  if (step == 1) return last;
  // Only the remainder is used: 1001 to 1100 by 2 leaves 1 of 99, which gives 1099.
  std::int64_t remainder = 0;
  (last - first).dividedBy(step, remainder);
  return last - remainder;
}

Number frameCount(const FrameRange& range) {
  if (range.step == 1) return range.last - range.first + 1;
  std::int64_t remainder = 0;
  return (range.last - range.first).dividedBy(range.step, remainder) + 1;
}

std::string readFrameList(std::string_view text, FrameList& frames) {
  frames.clear();
  if (text.empty()) return "an empty frame list";
  FrameList read;
  // With <= a trailing comma still yields an empty term, which readTerm refuses; after the last
  // term start is size + 1 and the loop ends.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    FrameRange range;
    std::string problem = readTerm(text.substr(start, comma - start), range);
    if (!problem.empty()) return problem;
    read.push_back(std::move(range));
    start = comma + 1;
  }
  std::sort(read.begin(), read.end(),
            [](const FrameRange& a, const FrameRange& b) { return a.first < b.first; });
  // Neighbours are enough: once sorted and found apart, each range ends before the next begins.
  for (std::size_t i = 1; i < read.size(); ++i) {
    // Ranges that interleave would make a number's step depend on which range it is read in.
    if (read[i].first <= read[i - 1].last) {
      return rangeText(read[i - 1]) + " and " + rangeText(read[i]) + " overlap";
    }
  }
  frames = std::move(read);
  return {};
}

void FrameListText::add(const Number& first, const Number& last, std::int64_t step,
                        std::string& out) {
  const bool single = first == last;
  const Number stepValue = single ? Number(0) : Number(step);
  // A single number joins at any distance and sets the step; a range joins only when it begins one
  // step of its own later: 3, then 5-9x2, becomes 3-9x2.
  if (held_ == Held::one && (single || first - first_ == stepValue)) {
    step_ = first - first_;
    last_ = last;
    held_ = single ? Held::two : Held::more;
    return;
  }
  if ((held_ == Held::two || held_ == Held::more) && first - last_ == step_ &&
      (single || stepValue == step_)) {
    last_ = last;
    held_ = Held::more;
    return;
  }
  if (held_ == Held::two) {
    // Two numbers alone are written one by one: the second may begin a run with what follows.
    writeOne(first_, out);
    first_ = last_;
    held_ = Held::one;
    // Goes one call deep at most, since one number is held now: after 1 and 5, adding 6 writes 1
    // and holds 5 and 6.
    add(first, last, step, out);
    return;
  }
  writeHeld(out);
  first_ = first;
  last_ = last;
  step_ = stepValue;
  // A range of just two numbers is held as two, so its second can still begin another run.
  held_ = single ? Held::one : first + stepValue == last ? Held::two : Held::more;
}

void FrameListText::finish(std::string& out) {
  writeHeld(out);
  wroteAny_ = false;
}

void FrameListText::writeOne(const Number& number, std::string& out) {
  if (wroteAny_) out += ',';
  wroteAny_ = true;
  number.appendDigits(out);
}

void FrameListText::writeHeld(std::string& out) {
  switch (held_) {
    case Held::none:
      return;
    case Held::one:
      writeOne(first_, out);
      break;
    case Held::two:
      // "1017,1042" is shorter than "1017-1042x25"; "5-6" is as short as "5,6".
      if (step_ != 1) {
        writeOne(first_, out);
        writeOne(last_, out);
        break;
      }
      [[fallthrough]];
    case Held::more:
      writeOne(first_, out);
      out += '-';
      last_.appendDigits(out);
      if (step_ != 1) {
        out += 'x';
        step_.appendDigits(out);
      }
      break;
  }
  held_ = Held::none;
}
