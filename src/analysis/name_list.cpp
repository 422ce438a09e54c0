#include "analysis/name_list.h"

void NameList::reorder(const std::vector<std::uint32_t>& order) {
  // Copying into a fresh buffer keeps the names contiguous in their new order, which the
  // per-depth walks read front to back. The names are read in scattered order; asking for
  // the memory of names a few places ahead lets those reads overlap instead of waiting one
  // after the other.
  constexpr std::size_t lookAhead = 16;
  NameList reordered;
  reordered.reserve(order.size(), bytes_.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i + 2 * lookAhead < order.size()) __builtin_prefetch(&ends_[order[i + 2 * lookAhead]]);
    if (i + lookAhead < order.size()) __builtin_prefetch(namePointer(order[i + lookAhead]));
    reordered.add((*this)[order[i]]);
  }
  swap(reordered);
}
