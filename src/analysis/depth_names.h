// The names of one depth of a name set as its scans walk them, entry by entry: each entry's
// name and its run at the depth, and whether it has the prefix of the entry before it.
//
// Searched, every name is an entry and its run is found from the name's start: nothing to set
// up, but the search grows with the run's place in the name, and a name of many runs would be
// read once per depth. Carried, the entries are the names that have a run at the depth, each
// with where that run begins, found from where its run at the depth before ended, and with
// how much of its beginning it shares with the name before it, found once: over all the
// depths each name is read about once, for 12 bytes per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "analysis/name_at_depth.h"
#include "analysis/name_list.h"
#include "analysis/prefix_fold.h"

// Depths from this one on are carried: before it the runs lie near the names' starts and few
// names have so many, so that the searches are short and entries would cost memory for the
// many names that have a run there.
inline constexpr int carriedFromDepth = 8;

class DepthNames {
 public:
  // Depth `depth` (from 1) of the name set, searched.
  static DepthNames searched(const NameList& names, int depth, PrefixFolding folding);
  // Depth `depth` of the name set, carried, its runs found from the names' starts.
  static DepthNames carried(const NameList& names, int depth, PrefixFolding folding);

  // The depth after this one, in the same way.
  DepthNames next() const;

  int depth() const { return depth_; }
  PrefixFolding folding() const { return folding_; }
  std::size_t size() const { return entries_ ? entries_->size() : names_->size(); }

  // The name of entry k.
  std::string_view name(std::size_t k) const {
    return (*names_)[entries_ ? (*entries_)[k].name : k];
  }

  // The entry as lookAt sees its name at this depth.
  NameAtDepth at(std::size_t k) const {
    if (!entries_) return lookAt((*names_)[k], depth_);
    return entryAt((*entries_)[k]);
  }

  // Entry k (k > 0) as lookAtAfterPrefix sees its name, where the entry before it takes part
  // with `prefix`, or with a prefix that prefixesEqual takes for equal to it.
  NameAtDepth afterPrefix(std::size_t k, std::string_view prefix) const {
    if (!entries_) return lookAtAfterPrefix((*names_)[k], prefix, folding_);
    // The entry before has its run right after the prefix. A name with an equal beginning
    // has the same runs before that point (folding changes letters only): it goes on with the
    // prefix where it is the very next name and its run begins there too.
    const Entry& entry = (*entries_)[k];
    if (entry.name != (*entries_)[k - 1].name + 1 || entry.begin != prefix.size() ||
        entry.shared < prefix.size()) {
      return {};
    }
    return entryAt(entry);
  }

 private:
  struct Entry {
    std::uint32_t name;    // its index in the name set
    std::uint32_t begin;   // where its run at the depth begins
    std::uint32_t shared;  // the foldedCommonLength of the name and the one before it
  };
  using Entries = std::vector<Entry>;

  DepthNames(const NameList& names, PrefixFolding folding, int depth,
             std::shared_ptr<const Entries> entries)
      : names_(&names), folding_(folding), depth_(depth), entries_(std::move(entries)) {}

  NameAtDepth entryAt(const Entry& entry) const {
    // The run's end is found again: it is a few digits away, and keeping it would take
    // another four bytes per entry.
    const std::string_view name = (*names_)[entry.name];
    std::size_t end = entry.begin;
    while (end < name.size() && isAsciiDigit(name[end])) ++end;
    return {name.substr(0, entry.begin), name.substr(entry.begin, end - entry.begin),
            name.substr(end)};
  }

  const NameList* names_;
  PrefixFolding folding_;
  int depth_;
  std::shared_ptr<const Entries> entries_;  // carried only
};

// The depths of a name set, 1 to maxDepth: searched up to carriedFromDepth, carried from it
// on. Views may be taken on several threads, in rising order or not, and each is kept until
// it is let go (and the depth after it is made).
class DepthsInTurn {
 public:
  DepthsInTurn(const NameList& names, int maxDepth, PrefixFolding folding);

  // The view of `depth`, not let go yet.
  std::shared_ptr<const DepthNames> take(int depth);
  // The depth's view is not taken again: its memory goes once the view taken is dropped.
  void letGo(int depth);

 private:
  const NameList& names_;
  const PrefixFolding folding_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<const DepthNames>> views_;  // index 0 unused
  std::vector<bool> letGo_;
  int made_ = 0;  // the views made so far, of depths 1 to made_
};
