// The names of one depth of a name set as its scans walk them, entry by entry: each entry's
// name and its run at the depth, and whether it has the prefix of the entry before it.
//
// Searched, every name is an entry and its run is found from the name's start: nothing to set
// up, but the search grows with the run's place in the name, and a name of many runs is read
// once per depth. Carried, the entries are the names that have a run at the depth, each with
// where that run begins, found from where its run at the depth before ended; prefixes are
// compared through what each name shares with the one before it. Over all the depths each
// name is then read about once, for a few bytes of memory per name.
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

// For each name of a name set after the first, how many of its first bytes prefixesEqual
// takes for equal to the name before it (foldedCommonLength).
class SharedPrefixes {
 public:
  SharedPrefixes(const NameList& names, PrefixFolding folding);
  std::size_t withBefore(std::size_t name) const { return lengths_[name]; }

 private:
  std::vector<std::uint32_t> lengths_;  // lengths_[0] is 0
};

// Name sets of this many depths and more are scanned carried: below, the names have few runs
// and the searches are short, and the entries would cost memory for little time.
inline constexpr int carriedFromDepths = 8;

class DepthNames {
 public:
  // Depth `depth` (from 1) of the name set, searched.
  static DepthNames searched(const NameList& names, int depth, PrefixFolding folding);
  // Depth 1 of the name set, carried. `shared` must be the name set's and outlive the views.
  static DepthNames carried(const NameList& names, const SharedPrefixes& shared,
                            PrefixFolding folding);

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
    const Entry entry = (*entries_)[k];
    return entryAt(entry, entry.begin);
  }

  // Entry k (k > 0) as lookAtAfterPrefix sees its name, where the entry before it takes part
  // with `prefix`, or with a prefix that prefixesEqual takes for equal to it.
  NameAtDepth afterPrefix(std::size_t k, std::string_view prefix) const {
    if (!entries_) return lookAtAfterPrefix((*names_)[k], prefix, folding_);
    // The entry before has its run right after the prefix. A name with an equal beginning
    // has the same runs before that point (folding changes letters only): it goes on with the
    // prefix where it is the very next name and its run begins there too.
    const Entry entry = (*entries_)[k];
    const Entry before = (*entries_)[k - 1];
    if (entry.name != before.name + 1 || entry.begin != prefix.size() ||
        shared_->withBefore(entry.name) < prefix.size()) {
      return {};
    }
    return entryAt(entry, entry.begin);
  }

 private:
  struct Entry {
    std::uint32_t name;   // its index in the name set
    std::uint32_t begin;  // where its run at the depth begins
  };
  using Entries = std::vector<Entry>;

  DepthNames(const NameList& names, const SharedPrefixes* shared, PrefixFolding folding,
             int depth, std::shared_ptr<const Entries> entries)
      : names_(&names), shared_(shared), folding_(folding), depth_(depth),
        entries_(std::move(entries)) {}

  NameAtDepth entryAt(Entry entry, std::size_t begin) const {
    // The run's end is found again: it is a few digits away, and keeping it would take
    // another four bytes per name.
    const std::string_view name = (*names_)[entry.name];
    std::size_t end = begin;
    while (end < name.size() && isAsciiDigit(name[end])) ++end;
    return {name.substr(0, begin), name.substr(begin, end - begin), name.substr(end)};
  }

  const NameList* names_;
  const SharedPrefixes* shared_;
  PrefixFolding folding_;
  int depth_;
  std::shared_ptr<const Entries> entries_;  // carried only
};

// The depths of a name set, 1 to maxDepth, carried where the name set has carriedFromDepths
// depths and more, else searched. Views may be taken on several threads, each in rising order
// or not, and each is kept until it is let go (or until the depth after it is made).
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
  std::unique_ptr<const SharedPrefixes> shared_;  // when carried
  std::mutex mutex_;
  std::vector<std::shared_ptr<const DepthNames>> views_;  // index 0 unused
  std::vector<bool> letGo_;
  int made_ = 0;  // the views made so far, of depths 1 to made_
};
