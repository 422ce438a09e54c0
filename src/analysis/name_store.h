// The names of a folder that a watch holds while the folder changes: one buffer of bytes for
// them all (a NameList), a byte of flags for each, and a hash table of their indices, so
// that a name is found, added or removed at its own cost and a million names take little
// more than their bytes. Removed names leave their bytes until enough of them are removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/name_list.h"

class NameStore {
 public:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  std::size_t size() const { return live_; }
  // The bytes of the names, with those of names removed lately.
  std::size_t byteCount() const { return names_.byteCount(); }
  bool empty() const { return live_ == 0; }

  // The index of the name, or `none`.
  std::size_t find(std::string_view name) const;
  // Adds a name that isn't held; answers its index.
  std::size_t add(std::string_view name, bool empty);
  // Removes the name at the index. Indices of other names stay until the next add.
  void remove(std::size_t index);

  std::string_view name(std::size_t index) const { return names_[index]; }
  bool isEmpty(std::size_t index) const { return (flags_[index] & emptyFlag) != 0; }
  void setEmpty(std::size_t index, bool empty);

  // A listing marks each name it finds as seen; those it didn't are then the unseen ones.
  void forgetSeen();
  void markSeen(std::size_t index) { flags_[index] |= seenFlag; }
  bool seen(std::size_t index) const { return (flags_[index] & seenFlag) != 0; }

  // Takes a first listing's names as they are, in their order, where the store is empty:
  // `emptyNames` holds the indices, rising, of those of zero bytes.
  void adopt(NameList&& names, const std::vector<std::size_t>& emptyNames);

  // Calls `visit(index)` for every name held, in the order they were added. The visit may
  // remove the name.
  template <class Visit>
  void forEach(Visit visit) const {
    for (std::size_t n = 0; n < flags_.size(); ++n) {
      if ((flags_[n] & removedFlag) == 0) visit(n);
    }
  }

  // Gives the names held away in `names`, with the indices of those of zero bytes in
  // `emptyNames`; the store is empty then.
  void moveTo(NameList& names, std::vector<std::size_t>& emptyNames);

 private:
  static constexpr std::uint8_t emptyFlag = 1;
  static constexpr std::uint8_t seenFlag = 2;
  static constexpr std::uint8_t removedFlag = 4;
  // The slots hold a name's index + 1; 0 is a free slot, `vacated` one whose name was removed.
  static constexpr std::uint32_t vacated = UINT32_MAX;

  std::size_t slotOf(std::string_view name) const;
  void rebuildSlots(std::size_t capacity);
  void compact();
  void dropRemoved();

  NameList names_;
  std::vector<std::uint8_t> flags_;
  std::vector<std::uint32_t> slots_;  // a power of two of them, at most 3/4 used or vacated
  std::size_t live_ = 0;
  std::size_t removed_ = 0;  // names removed since the last compaction
  std::size_t vacatedSlots_ = 0;
};
