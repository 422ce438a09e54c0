/*
 * Compares texts with digit runs taken by value, and rewrites texts so that comparing their bytes
 * gives that same order. Both jobs split a run into leading zeros and significant digits through
 * runAt. The coding takes two passes: fit must see every text before the first is coded, since it
 * may widen the count fields, and decoding needs the very widths the text was coded with.
 */
#include "analysis/report_order.h"

#include <cstring>

#include "analysis/analysis.h"
#include "analysis/decimal_digits.h"

namespace {

// A run of digits: where it ends, and how many leading zeros it has.
struct DigitRun {
  std::size_t zerosEnd = 0;  // where its significant digits start
  std::size_t end = 0;
  std::size_t zeros = 0;
  std::size_t significant() const { return end - zerosEnd; }
};

// A run of zeros alone has no significant digits: "000" gives 3 zeros and a significant length of
// 0, so it sorts below any other value.
DigitRun runAt(std::string_view text, std::size_t begin) {
  DigitRun run;
  std::size_t i = begin;
  while (i < text.size() && text[i] == '0') ++i;
  run.zerosEnd = i;
  run.zeros = i - begin;
  while (i < text.size() && isAsciiDigit(text[i])) ++i;
  run.end = i;
  return run;
}

}  // namespace

int compareInReportOrder(std::string_view a, std::string_view b, PrefixFolding folding) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (isAsciiDigit(a[i]) && isAsciiDigit(b[j])) {
      const DigitRun x = runAt(a, i);
      const DigitRun y = runAt(b, j);
      // With leading zeros left out, more digits mean a larger value, and at equal lengths the
      // first differing digit decides. No number is built, so a long run can't overflow.
      if (x.significant() != y.significant()) return x.significant() < y.significant() ? -1 : 1;
      const int digits = std::memcmp(a.data() + x.zerosEnd, b.data() + y.zerosEnd, x.significant());
      if (digits != 0) return digits < 0 ? -1 : 1;
      // Zeros decide before the text after the run is looked at: "a7z" comes before "a07b".
      if (x.zeros != y.zeros) return x.zeros < y.zeros ? -1 : 1;
      i = x.end;
      j = y.end;
      continue;
    }
    // A digit against another byte compares as any digit would: the folding leaves digits
    // alone and folds no other byte into one.
    const unsigned char p = foldedByte(a, i, folding);
    const unsigned char q = foldedByte(b, j, folding);
    if (p != q) return p < q ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

bool reportOrderLess(std::string_view a, std::string_view b, PrefixFolding folding) {
  const int order = compareInReportOrder(a, b, folding);
  // Texts that differ only in folded letters, such as "Shot" and "shot", tie above and are told
  // apart by their bytes.
  if (order != 0) return order < 0;
  return a < b;
}

RunCoding::Size RunCoding::fit(std::string_view text) {
  Size size{text.size(), 0};
  for (std::size_t i = 0; i < text.size();) {
    if (!isAsciiDigit(text[i])) {
      ++i;
      continue;
    }
    const DigitRun run = runAt(text, i);
    if (run.significant() > longestSignificant_) {
      longestSignificant_ = run.significant();
      lengthDigits_ = decimalLength(longestSignificant_);
    }
    if (run.zeros > mostZeros_) {
      mostZeros_ = run.zeros;
      zeroDigits_ = decimalLength(mostZeros_);
    }
    // The coded form holds a count in place of the zeros: "a007" leaves 2 bytes and 1 run, and
    // with both widths 1 it is coded as the 4 bytes "a172".
    size.bytes -= run.zeros;
    ++size.runs;
    i = run.end;
  }
  return size;
}

void RunCoding::appendCoded(std::string& out, std::string_view text) const {
  for (std::size_t i = 0; i < text.size();) {
    if (!isAsciiDigit(text[i])) {
      const std::size_t start = i;
      while (i < text.size() && !isAsciiDigit(text[i])) ++i;
      out.append(text.substr(start, i - start));
      continue;
    }
    const DigitRun run = runAt(text, i);
    // The length goes first and the zeros last, so that bytes weigh them in the order
    // compareInReportOrder does.
    appendDecimal(out, run.significant(), lengthDigits_);
    out.append(text.substr(run.zerosEnd, run.significant()));
    appendDecimal(out, run.zeros, zeroDigits_);
    i = run.end;
  }
}

void RunCoding::appendDecoded(std::string& out, std::string_view coded) const {
  for (std::size_t i = 0; i < coded.size();) {
    if (!isAsciiDigit(coded[i])) {
      const std::size_t start = i;
      while (i < coded.size() && !isAsciiDigit(coded[i])) ++i;
      out.append(coded.substr(start, i - start));
      continue;
    }
    const std::size_t significant = readDecimal(coded.substr(i, lengthDigits_));
    i += lengthDigits_;
    const std::string_view digits = coded.substr(i, significant);
    i += significant;
    // The zero count stands after the digits but its zeros belong before them, so `digits` waits
    // until they are written.
    out.append(readDecimal(coded.substr(i, zeroDigits_)), '0');
    out.append(digits);
    i += zeroDigits_;
  }
}
