// How complete a folder's series are, kept up to date name by name as files come and go, for
// a run that watches the folder fill: what reading the series of all its names would count
// (SeriesReader), at the cost of the name that changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "analysis/number.h"
#include "analysis/number_bits.h"
#include "analysis/prefix_fold.h"
#include "analysis/series.h"

class SeriesProgress {
 public:
  // Every step-th number from a series' first file to its last, or the numbers of a frame
  // list, as the answers expect them.
  SeriesProgress(const Expectation& expect, PrefixFolding folding);

  // A file of the folder, of zero bytes where `empty` (it counts as missing). A name without
  // a frame number belongs to no series and changes nothing.
  void add(std::string_view name, bool empty);
  // A file added before, with the same `empty`, is gone.
  void remove(std::string_view name, bool empty);

  // The series the answers would count: with a frame list, those with a file from its first
  // number to its last.
  std::size_t series() const { return counted_; }
  // Those of them that miss a number.
  std::size_t incomplete() const { return incomplete_; }
  // Every series counted holds all its numbers, and there is one at least.
  bool complete() const { return counted_ > 0 && incomplete_ == 0; }

  // The numbers expected and present, and the numbers expected, over all the series counted.
  const Number& present() const { return present_; }
  const Number& spanned() const { return spanned_; }

 private:
  struct Presence {
    std::uint32_t files = 0;
    std::uint32_t emptyFiles = 0;
    bool present() const { return files > emptyFiles; }
  };
  // The numbers of a series that have a file. Nearly every number has one file and fits in
  // 64 bits: such a number is a bit in `files` (and in `unwritten` while its file is empty).
  // The counts of a number with several files (written at other widths, or in letters that
  // differ in case) are kept beside, and so are numbers beyond 64 bits, whose keys take
  // several times the memory.
  class Numbers {
   public:
    Presence at(const Number& number) const;
    void set(const Number& number, Presence presence);
    bool empty() const { return files_.empty() && large_.empty(); }
    // The large numbers all lie beyond the small ones: no number is negative.
    Number first() const;
    Number last() const;

   private:
    NumberBits files_;
    NumberBits unwritten_;
    std::map<std::uint64_t, Presence> several_;
    std::map<Number, Presence> large_;
  };
  struct Series {
    Numbers numbers;
    // Without a frame list: the numbers with a file that isn't empty, by their remainder
    // divided by the step (with a step above 1), or all together.
    std::unordered_map<std::int64_t, Number> presentByRemainder;
    Number present;
    // With a frame list: the numbers with a file from its first number to its last, and
    // those of the list with a file that isn't empty.
    Number inList;
    Number presentInList;
  };
  // What a series adds to the totals.
  struct Share {
    bool counted = false;
    Number present;
    Number spanned;
  };

  void change(std::string_view name, bool empty, int by);
  Share shareOf(const Series& series) const;
  std::int64_t remainderOf(const Number& number) const;
  bool listed(const Number& number) const;
  bool withinList(const Number& number) const {
    return number >= expect_.frames.front().first && number <= expect_.frames.back().last;
  }

  Expectation expect_;
  Number listCount_;  // the numbers the frame list holds
  PrefixFolding folding_;
  // By the text before the frame number and the text after it, folded as the series are.
  std::unordered_map<std::string, Series> series_;
  // The series of the last name changed, and its texts before and after the number as written.
  std::pair<const std::string, Series>* recent_ = nullptr;
  std::string recentBefore_;
  std::string recentAfter_;
  std::size_t counted_ = 0;
  std::size_t incomplete_ = 0;
  Number present_;
  Number spanned_;
};
