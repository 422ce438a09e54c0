#include "analysis/name_list.h"

void NameList::reorder(const std::vector<std::uint32_t>& order) {
  // Copying into a fresh buffer keeps the names contiguous in their new order, which the
  // per-depth walks read front to back.
  NameList reordered;
  reordered.reserve(order.size(), bytes_.size());
  for (std::uint32_t index : order) reordered.add((*this)[index]);
  swap(reordered);
}
