/*
 * Holds a changing set of names, found through a hash table with linear probing. Adding appends
 * the name and its flags, then puts its index + 1 in a slot; removing only marks the flags and the
 * slot, so that the other indices hold. An add may first compact, which renumbers the names and
 * therefore rebuilds the slots.
 */
#include "analysis/name_store.h"

#include <algorithm>
#include <functional>

namespace {

std::size_t hashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

}  // namespace

std::size_t NameStore::slotOf(std::string_view name) const {
  const std::size_t mask = slots_.size() - 1;
  // Vacated slots are stepped over, as a name that collided earlier may lie beyond them. The
  // search for a name not held ends only because the load limit leaves free slots.
  for (std::size_t slot = hashOf(name) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = slots_[slot];
    if (held == 0) return slot;
    if (held != vacated && names_[held - 1] == name) return slot;
  }
}

std::size_t NameStore::find(std::string_view name) const {
  if (slots_.empty()) return none;
  const std::uint32_t held = slots_[slotOf(name)];
  return held == 0 ? none : held - 1;
}

void NameStore::rebuildSlots(std::size_t capacity) {
  // A capacity of 12 fits 16 slots (16 * 3 / 4 = 12); 13 takes 32.
  std::size_t size = 16;
  while (size * 3 / 4 < capacity) size *= 2;
  slots_.assign(size, 0);
  vacatedSlots_ = 0;
  const std::size_t mask = size - 1;
  forEach([&](std::size_t n) {
    std::size_t slot = hashOf(names_[n]) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(n + 1);
  });
}

std::size_t NameStore::add(std::string_view name, bool empty) {
  // This has to come before the index is taken, since compacting renumbers.
  if (removed_ > 1024 && removed_ > live_) compact();
  // Vacated slots count as used because they are never refilled, only cleared by a rebuild. The
  // first add rebuilds here too, as 4 > 0.
  if ((live_ + vacatedSlots_ + 1) * 4 > slots_.size() * 3) rebuildSlots(live_ * 2 + 1);
  const std::size_t index = names_.size();
  names_.add(name);
  flags_.push_back(static_cast<std::uint8_t>(seenFlag | (empty ? emptyFlag : 0)));
  slots_[slotOf(name)] = static_cast<std::uint32_t>(index + 1);
  ++live_;
  return index;
}

void NameStore::remove(std::size_t index) {
  // A 0 here would cut off names placed further along the same probe.
  slots_[slotOf(names_[index])] = vacated;
  ++vacatedSlots_;
  flags_[index] |= removedFlag;
  --live_;
  ++removed_;
}

void NameStore::setEmpty(std::size_t index, bool empty) {
  flags_[index] =
      static_cast<std::uint8_t>(empty ? flags_[index] | emptyFlag : flags_[index] & ~emptyFlag);
}

void NameStore::forgetSeen() {
  for (std::uint8_t& flag : flags_) flag = static_cast<std::uint8_t>(flag & ~seenFlag);
}

void NameStore::compact() {
  dropRemoved();
  rebuildSlots(live_ + live_ / 4);
}

// The removed names' bytes and flags are dropped; the indices of the others change.
void NameStore::dropRemoved() {
  std::size_t n = 0;
  std::size_t kept = 0;
  names_.rewriteShorter([&](std::string_view name, char* out) {
    // `kept` never passes `n`, so the flags can move down in place.
    const std::uint8_t flag = flags_[n++];
    if ((flag & removedFlag) != 0) return NameList::dropped;
    flags_[kept++] = flag;
    std::copy(name.begin(), name.end(), out);
    return name.size();
  });
  flags_.resize(kept);
  flags_.shrink_to_fit();
  removed_ = 0;
}

void NameStore::adopt(NameList&& names, const std::vector<std::size_t>& emptyNames) {
  names_.swap(names);
  flags_.assign(names_.size(), seenFlag);
  for (const std::size_t n : emptyNames) flags_[n] |= emptyFlag;
  live_ = names_.size();
  removed_ = 0;
  rebuildSlots(live_ + live_ / 4);
}

void NameStore::moveTo(NameList& names, std::vector<std::size_t>& emptyNames) {
  slots_ = {};
  if (removed_ > 0) dropRemoved();
  emptyNames.clear();
  for (std::size_t n = 0; n < flags_.size(); ++n) {
    if ((flags_[n] & emptyFlag) != 0) emptyNames.push_back(n);
  }
  flags_ = {};
  names.swap(names_);
  names_ = NameList();
  live_ = 0;
  vacatedSlots_ = 0;
}
