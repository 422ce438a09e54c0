// The report's name order of texts, where a run of digits counts by its value: "s9" before
// "s10" before "s100", "take_5_" before "take_10_". The order of the answers' series, of a
// tree's folders and of a list's folders; and a way to write texts so that the name sort
// (name_sort.h), which compares bytes, puts them in that order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "analysis/prefix_fold.h"

// Orders texts as the name order does (folded as sequence prefixes fold, the shorter first
// where one is the beginning of the other), except that where both texts hold a run of digits
// at the same place the runs compare by their value, and runs of one value by their leading
// zeros, the fewer first: negative, zero or positive. Zero only for texts whose runs are the
// same digits and whose other bytes are equal under the folding.
int compareInReportOrder(std::string_view a, std::string_view b, PrefixFolding folding);

// The report order, texts that compare as zero by their raw bytes: a strict order of texts.
bool reportOrderLess(std::string_view a, std::string_view b, PrefixFolding folding);

// How runs of digits are written so that bytes compare in the report order: each run as the
// count of its significant digits in `lengthDigits` decimal digits, those digits, and the count
// of its leading zeros in `zeroDigits` decimal digits. The widths must hold every run of the
// texts that are compared (fit() them first); texts written with the same widths compare, as
// bytes under the name order, as compareInReportOrder compares them.
class RunCoding {
 public:
  // What a text's coded size is made of: its bytes beside its runs' counts, and its runs.
  struct Size {
    std::size_t bytes = 0;
    std::size_t runs = 0;
  };

  // Widens the coding for the runs of the text; answers the parts of its coded size, which
  // sizeOf adds up once every text is fitted.
  Size fit(std::string_view text);
  std::size_t sizeOf(Size parts) const {
    return parts.bytes + parts.runs * (lengthDigits_ + zeroDigits_);
  }

  void appendCoded(std::string& out, std::string_view text) const;
  // Writes the text back from its coded form.
  void appendDecoded(std::string& out, std::string_view coded) const;

 private:
  std::size_t longestSignificant_ = 0;
  std::size_t mostZeros_ = 0;
  std::size_t lengthDigits_ = 1;
  std::size_t zeroDigits_ = 1;
};
