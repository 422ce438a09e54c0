// The frame strip of the HTML page: a picture of one sequence under its line, its present
// numbers in one colour and its gaps in red. Each pixel column stands for a number or, in a
// sequence of more numbers than the strip has columns, for a run of numbers, shaded by the
// share of them that is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/found.h"

inline constexpr int STRIP_WIDTH = 720;  // pixel columns, the same for every strip of a page
inline constexpr int STRIP_HEIGHT = 10;
inline constexpr int STRIP_SHADES = 7;  // the shades of a column that misses some numbers

// Columns drawn over the strip's present colour: a gap, or columns whose runs of numbers miss
// some of them.
struct StripSegment {
  int left = 0;   // the first pixel column
  int right = 0;  // one past the last
  int shade = 0;  // 0: every number missing; 1 to STRIP_SHADES: some, 1 the smallest share
  // Offsets from the strip's first number.
  std::uint64_t firstMissing = 0;
  std::uint64_t lastMissing = 0;
  std::uint64_t missing = 0;
};

// The shade of a column of `size` numbers of which `missing` (from 1 to size - 1) are
// missing: shares up to 1 %, 3.3 %, 10 %, 25 %, 60 %, 90 %, and above.
int shareShade(std::uint64_t missing, std::uint64_t size);

// What a shade (1 to STRIP_SHADES) stands for, for the page's legend: "up to 1 %", ...
std::string_view shadeLabel(int shade);

// Lays the numbers 0 to count - 1 on the pixel columns and turns the gaps among them into
// segments, at most one per column. With no more numbers than columns, number k takes the
// columns from k × width / count (rounded down) on, and a gap is one segment. With more,
// column c stands for the numbers from c × count / width (rounded up) on; adjacent columns
// of the same shade make one segment.
class StripGeometry {
 public:
  // count from 1 to 2^53 (products with the width stay within 64 bits).
  void reset(std::uint64_t count, int width = STRIP_WIDTH);
  // The missing numbers first..last, after the gaps before them, which they don't touch.
  void addGap(std::uint64_t first, std::uint64_t last);
  void finish();
  // Complete after finish().
  const std::vector<StripSegment>& segments() const { return segments_; }

  // The column of a number, and the first number of a column, where numbers are binned.
  int columnOf(std::uint64_t number) const;
  std::uint64_t firstOfColumn(int column) const;

 private:
  void openColumn(int column);
  void noteInColumn(std::uint64_t first, std::uint64_t last);
  void closeColumn();
  void emit(const StripSegment& segment);

  std::uint64_t count_ = 1;
  int width_ = STRIP_WIDTH;
  bool binned_ = false;
  int column_ = -1;              // the column whose missing numbers are being counted
  std::uint64_t columnEnd_ = 0;  // the first number after it
  StripSegment open_;
  bool pending_ = false;  // whether `last_` waits for a neighbour of its shade
  StripSegment last_;
  std::vector<StripSegment> segments_;
};

// Writes a sequence's strip as SVG rectangles, one for each segment, each with a title that
// names its missing numbers as the line writes them, exactly also where the strip is drawn in
// units of many numbers. The strip spans the sequence from its first to its last number.
class StripWriter {
 public:
  // `whole`: the totals of the sequence, read ahead of its spans. The rectangles go to the end
  // of `out`.
  void begin(const SeriesHead& head, const SeriesTotals& whole, std::string& out);
  void add(const NumberSpan& span);
  void end();

 private:
  // The missing numbers of one column of a strip drawn in units, exactly, as offsets from the
  // sequence's first number.
  struct ExactColumn {
    Number firstMissing;
    Number lastMissing;
    Number missing;  // 0: none
  };

  std::uint64_t offsetOf(const Number& number) const;
  void appendNumberAt(std::uint64_t offset);
  int exactColumnOf(const Number& offset) const;
  Number firstOfExactColumn(int column) const;
  void addExactGap(const Number& first, const Number& last);
  void appendExactTitle(const StripSegment& segment);

  std::string* out_ = nullptr;
  Number first_;
  std::size_t width_ = 1;
  // Sequences that span more than 2^53 numbers are drawn in units of 10^dropped numbers.
  std::size_t dropped_ = 0;
  std::vector<ExactColumn> exact_;  // by column, where dropped_ > 0
  StripGeometry geometry_;
  std::string scratch_;
};

// Writes one strip: the SVG element around the rectangles of a StripWriter.
void writeStrip(std::string_view rectangles);
