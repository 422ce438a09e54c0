// Puts a name list in the name order (nameOrderLess) fast enough for millions of names, and
// finds a name set's order from its names as listed, piece by piece.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "analysis/name_list.h"
#include "analysis/prefix_fold.h"

// The indices of the names in the name order (nameOrderLess): folded as sequence prefixes
// fold, the shorter first where one is the beginning of the other, names equal under that by
// their raw bytes. Its indices are 32 bits: at most mostNames names (analysis.h).
std::vector<std::uint32_t> nameOrder(const NameList& names, PrefixFolding folding);

// The order a name set's names take once each number of a depth is padded to that depth's
// width, under nameOrderLess, told from the names as they are: where padded names meet in a
// number, its value decides, and where a number meets another byte, any digit of it would,
// since the digits stand together among the bytes. So the order is known before the widths
// are, and a name list can be sorted piece by piece while it is still being listed.
bool nameSetOrderLess(std::string_view a, std::string_view b, PrefixFolding folding);

// Sorts a list's names that hold a digit, in the name set's order (nameSetOrderLess).
class NameSetSort {
 public:
  explicit NameSetSort(PrefixFolding folding);
  ~NameSetSort();
  NameSetSort(const NameSetSort&) = delete;
  NameSetSort& operator=(const NameSetSort&) = delete;

  // Sorts the names of one piece. Pieces are sorted in any order, each once, several at once
  // on several threads if need be.
  void sortPiece(const NamePiece& piece);

  // The indices of the names of every piece sorted, in order, merged on up to `threads`
  // threads; the sorted pieces are given up. Their names must be as they were when sorted.
  NameOrder merge(unsigned threads);

 private:
  struct SortedPiece;

  PrefixFolding folding_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SortedPiece>> pieces_;
};
