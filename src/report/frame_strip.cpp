/*
 * Turns the gaps of one sequence into SVG rectangles in two stages: a geometry that works on plain
 * 64-bit offsets and merges columns into segments, and a writer that converts numbers to those
 * offsets and prints the segments with titles. The writer's begin must come first, since it fixes
 * the unit and sizes the geometry; gaps then arrive in ascending order, and end flushes the
 * geometry before reading its segments. For very long spans a second tally per column runs beside
 * the geometry and supplies the titles' numbers.
 */
#include "report/frame_strip.h"

#include <algorithm>
#include <charconv>

#include "console/console.h"

namespace {

// Below 2^53 the products of a number and the width (720) fit in 64 bits.
constexpr std::uint64_t mostExactNumbers = std::uint64_t{1} << 53;
constexpr std::size_t keptDigits = 15;  // 10^15 is below 2^53

// Twenty characters hold the largest 64-bit value, 18446744073709551615; to_chars adds no
// terminator, so the end comes from result.ptr.
void appendDecimal(std::string& out, std::uint64_t value) {
  char digits[20];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

}  // namespace

int shareShade(std::uint64_t missing, std::uint64_t size) {
  // Share limits as fractions: more than numerator / denominator takes the next shade.
  struct Limit {
    std::uint64_t numerator;
    std::uint64_t denominator;
  };
  constexpr Limit limits[] = {{1, 100}, {1, 30}, {1, 10}, {1, 4}, {3, 5}, {9, 10}};
  int shade = 1;
  for (const Limit& limit : limits) {
    // Cross-multiplying keeps the test in whole numbers, and a share right on a limit stays in the
    // lower shade: 1 of 100 gives 1, while 5 of 100 passes 1/100 and 1/30 and gives 3.
    if (missing * limit.denominator > size * limit.numerator) ++shade;
  }
  return shade;
}

std::string_view shadeLabel(int shade) {
  constexpr std::string_view labels[STRIP_SHADES] = {
      "up to 1 %", "up to 3.3 %", "up to 10 %", "up to 25 %",
      "up to 60 %", "up to 90 %", "more than 90 %"};
  return labels[std::clamp(shade, 1, STRIP_SHADES) - 1];
}

void StripGeometry::reset(std::uint64_t count, int width) {
  count_ = count;
  width_ = width;
  binned_ = count > static_cast<std::uint64_t>(width);
  column_ = -1;
  open_ = {};
  pending_ = false;
  segments_.clear();
}

int StripGeometry::columnOf(std::uint64_t number) const {
  return static_cast<int>(number * static_cast<std::uint64_t>(width_) / count_);
}

// Rounding up makes this agree with columnOf, which rounds down: with 1000 numbers on 720 columns,
// column 1 starts at 1719 / 720 = 2, and columnOf takes 1 to column 0 and 2 to column 1. For the
// column past the last it gives count_.
std::uint64_t StripGeometry::firstOfColumn(int column) const {
  const auto width = static_cast<std::uint64_t>(width_);
  return (static_cast<std::uint64_t>(column) * count_ + width - 1) / width;
}

void StripGeometry::addGap(std::uint64_t first, std::uint64_t last) {
  if (!binned_) {
    // With 10 numbers on 720 columns the gap 3 to 4 covers columns 216 up to 360; last + 1 may
    // equal count_, which maps to the right edge.
    emit({columnOf(first), columnOf(last + 1), 0, first, last, last - first + 1});
    return;
  }
  // Most gaps of a long sequence fall into the column being counted.
  if (column_ >= 0 && last < columnEnd_) {
    noteInColumn(first, last);
    return;
  }
  const int firstColumn = columnOf(first);
  const int lastColumn = columnOf(last);
  if (firstColumn != column_) {
    closeColumn();
    openColumn(firstColumn);
  }
  if (firstColumn == lastColumn) {
    noteInColumn(first, last);
    return;
  }
  const std::uint64_t afterFirstColumn = columnEnd_;
  noteInColumn(first, afterFirstColumn - 1);
  closeColumn();
  // Columns wholly inside the gap go out as one segment, without a loop over them. With 1440
  // numbers on 720 columns, the gap 1 to 6 notes 1 in column 0, emits columns 1 and 2 for 2 to 5,
  // and leaves 6 in column 3.
  if (lastColumn > firstColumn + 1) {
    const std::uint64_t lastColumnStart = firstOfColumn(lastColumn);
    emit({firstColumn + 1, lastColumn, 0, afterFirstColumn, lastColumnStart - 1,
          lastColumnStart - afterFirstColumn});
  }
  openColumn(lastColumn);
  noteInColumn(firstOfColumn(lastColumn), last);
}

void StripGeometry::openColumn(int column) {
  column_ = column;
  columnEnd_ = firstOfColumn(column + 1);
}

void StripGeometry::noteInColumn(std::uint64_t first, std::uint64_t last) {
  if (open_.missing == 0) open_.firstMissing = first;
  open_.lastMissing = last;
  open_.missing += last - first + 1;
}

// Does nothing for a column without missing numbers, and leaves column_ as it is, so callers move
// it on.
void StripGeometry::closeColumn() {
  if (column_ < 0 || open_.missing == 0) return;
  const std::uint64_t size = columnEnd_ - firstOfColumn(column_);
  open_.left = column_;
  open_.right = column_ + 1;
  // (More than its size only where units of many numbers overlap: see StripWriter.)
  open_.shade = open_.missing >= size ? 0 : shareShade(open_.missing, size);
  emit(open_);
  open_ = {};
}

void StripGeometry::emit(const StripSegment& segment) {
  // Only segments that touch and share a shade join, and the held one keeps its left edge and
  // firstMissing; hence segments must arrive from left to right.
  if (pending_ && last_.right == segment.left && last_.shade == segment.shade) {
    last_.right = segment.right;
    last_.lastMissing = segment.lastMissing;
    last_.missing += segment.missing;
    return;
  }
  if (pending_) segments_.push_back(last_);
  last_ = segment;
  pending_ = true;
}

void StripGeometry::finish() {
  // closeColumn may still emit into last_, so it runs before last_ is stored.
  closeColumn();
  column_ = -1;
  if (pending_) segments_.push_back(last_);
  pending_ = false;
}

void StripWriter::begin(const SeriesHead& head, const SeriesTotals& whole, std::string& out) {
  out_ = &out;
  first_ = whole.first;
  width_ = head.width;
  dropped_ = 0;
  const Number lastOffset = whole.last - whole.first;
  const std::optional<std::int64_t> small = lastOffset.smallValue();
  if (!small || static_cast<std::uint64_t>(*small) >= mostExactNumbers) {
    scratch_.clear();
    lastOffset.appendDigits(scratch_);
    // An offset of 2^53 or more has at least 16 digits, so this is at least 1: 21 digits drop 6,
    // and one unit is then 10^6 numbers.
    dropped_ = scratch_.size() - keptDigits;
  }
  // offsetOf reads first_ and dropped_, so both must be set by now.
  geometry_.reset(offsetOf(whole.last) + 1);
  exact_.assign(dropped_ > 0 ? STRIP_WIDTH : 0, ExactColumn{});
}

int StripWriter::exactColumnOf(const Number& offset) const {
  // offsetOf subtracts first_ again, so it is added here.
  return geometry_.columnOf(offsetOf(first_ + offset));
}

Number StripWriter::firstOfExactColumn(int column) const {
  std::string digits;
  appendDecimal(digits, geometry_.firstOfColumn(column));
  digits.append(dropped_, '0');
  return Number::fromDigits(digits);
}

// A column holds the numbers of its units: the gap's part in each column it touches is noted
// there, exactly.
void StripWriter::addExactGap(const Number& first, const Number& last) {
  const int firstColumn = exactColumnOf(first);
  const int lastColumn = exactColumnOf(last);
  for (int column = firstColumn; column <= lastColumn; ++column) {
    const Number from = column == firstColumn ? first : firstOfExactColumn(column);
    const Number to = column == lastColumn ? last : firstOfExactColumn(column + 1) - 1;
    ExactColumn& exact = exact_[static_cast<std::size_t>(column)];
    if (exact.missing == 0) exact.firstMissing = from;
    exact.lastMissing = to;
    exact.missing += to - from + 1;
  }
}

std::uint64_t StripWriter::offsetOf(const Number& number) const {
  const Number offset = number - first_;
  if (dropped_ == 0) return static_cast<std::uint64_t>(offset.smallValue().value_or(0));
  std::string digits;
  offset.appendDigits(digits);
  // An offset with no more digits than are dropped lies in unit 0; with 6 dropped, 12345678 lies
  // in unit 12.
  if (digits.size() <= dropped_) return 0;
  std::uint64_t units = 0;
  std::from_chars(digits.data(), digits.data() + digits.size() - dropped_, units);
  return units;
}

void StripWriter::add(const NumberSpan& span) {
  if (span.present) return;
  // Neighbouring gaps can fall into the same unit, so in units the geometry decides only the
  // drawing, and the exact tally has the numbers for the titles.
  geometry_.addGap(offsetOf(span.first), offsetOf(span.last));
  if (dropped_ > 0) addExactGap(span.first - first_, span.last - first_);
}

void StripWriter::appendExactTitle(const StripSegment& segment) {
  const ExactColumn* first = nullptr;
  const ExactColumn* last = nullptr;
  Number missing;
  for (int column = segment.left; column < segment.right; ++column) {
    const ExactColumn& exact = exact_[static_cast<std::size_t>(column)];
    if (exact.missing == 0) continue;
    if (first == nullptr) first = &exact;
    last = &exact;
    missing += exact.missing;
  }
  if (first == nullptr) return;
  std::string& out = *out_;
  (first_ + first->firstMissing).appendDigits(out, width_);
  if (last->lastMissing != first->firstMissing) {
    out += '-';
    (first_ + last->lastMissing).appendDigits(out, width_);
  }
  // The total is spelled out only where present numbers lie between the ends: at width 1, missing
  // 3, 4 and 7 read "3-7: 3 missing".
  if (missing != last->lastMissing - first->firstMissing + 1) {
    out += ": ";
    missing.appendDigits(out);
    out += " missing";
  }
}

void StripWriter::appendNumberAt(std::uint64_t offset) {
  const Number value = first_ + Number(static_cast<std::int64_t>(offset));
  value.appendDigits(*out_, width_);
}

void StripWriter::end() {
  geometry_.finish();
  std::string& out = *out_;
  for (const StripSegment& segment : geometry_.segments()) {
    out += "<rect x=\"";
    appendDecimal(out, static_cast<std::uint64_t>(segment.left));
    out += "\" width=\"";
    appendDecimal(out, static_cast<std::uint64_t>(segment.right - segment.left));
    out += '"';
    // Shade 0 gets no class; the others get p1 to p7.
    if (segment.shade != 0) {
      out += " class=\"p";
      appendDecimal(out, static_cast<std::uint64_t>(segment.shade));
      out += '"';
    }
    out += "><title>";
    if (dropped_ > 0) {
      appendExactTitle(segment);
      out += "</title></rect>";
      continue;
    }
    appendNumberAt(segment.firstMissing);
    if (segment.lastMissing != segment.firstMissing) {
      out += '-';
      appendNumberAt(segment.lastMissing);
    }
    if (segment.missing != segment.lastMissing - segment.firstMissing + 1) {
      out += ": ";
      appendDecimal(out, segment.missing);
      out += " missing";
    }
    out += "</title></rect>";
  }
}

void writeStrip(std::string_view rectangles) {
  // Narrower windows get the strip narrower: the rectangles scale with it, in width only.
  static const std::string start = [] {
    // Built once, on the first call, and reused for later strips.
    const std::string width = std::to_string(STRIP_WIDTH);
    const std::string height = std::to_string(STRIP_HEIGHT);
    return "<svg class=\"strip\" width=\"" + width + "\" height=\"" + height + "\" viewBox=\"0 0 " +
           width + " " + height + "\" preserveAspectRatio=\"none\" aria-hidden=\"true\">";
  }();
  writeText(start);
  writeText(rectangles);
  writeText("</svg>");
}
