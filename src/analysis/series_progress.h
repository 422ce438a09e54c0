// How complete a folder's series are, kept up to date name by name as files come and go, for
// a run that watches the folder fill: what reading the series of all its names would count
// (SeriesReader), at the cost of the name that changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "analysis/number.h"
#include "analysis/prefix_fold.h"
#include "analysis/series.h"

class SeriesProgress {
 public:
  // The expectation is no step, or one range of step 1 (the command line refuses a watch of
  // others).
  SeriesProgress(const Expectation& expect, PrefixFolding folding) : folding_(folding) {
    if (!expect.frames.empty()) {
      expect_ = ExpectedRange{expect.frames.front().first, expect.frames.front().last};
    }
  }

  // A file of the folder, of zero bytes where `empty` (it counts as missing). A name without
  // a frame number belongs to no series and changes nothing.
  void add(std::string_view name, bool empty);
  // A file added before, with the same `empty`, is gone.
  void remove(std::string_view name, bool empty);

  // The series the answers would count: with an expected range, those with a file in it.
  std::size_t series() const { return counted_; }
  // Those of them that miss a number.
  std::size_t incomplete() const { return incomplete_; }
  // Every series counted holds all its numbers, and there is one at least.
  bool complete() const { return counted_ > 0 && incomplete_ == 0; }

  // The numbers present and the numbers the series span (or the expected range), over all
  // the series counted.
  const Number& present() const { return present_; }
  const Number& spanned() const { return spanned_; }

 private:
  struct Presence {
    std::uint32_t files = 0;
    std::uint32_t emptyFiles = 0;
    bool present() const { return files > emptyFiles; }
  };
  // The numbers of a series that have a file, in order: those that fit in 64 bits (nearly
  // all) apart from the rest, whose keys take several times the memory.
  class Numbers {
   public:
    Presence& at(const Number& number);
    void eraseIfUnused(const Number& number);
    bool empty() const { return small_.empty() && large_.empty(); }
    Number first() const;
    Number last() const;

   private:
    std::map<std::int64_t, Presence> small_;
    std::map<Number, Presence> large_;
  };
  struct Series {
    Numbers numbers;
    Number present;         // numbers with a file that isn't empty
    Number inRange;         // with an expected range: numbers in it with a file
    Number presentInRange;  // ... and with a file that isn't empty
  };
  // What a series adds to the totals.
  struct Share {
    bool counted = false;
    Number present;
    Number spanned;
  };

  struct ExpectedRange {
    Number first;
    Number last;
  };

  void change(std::string_view name, bool empty, int by);
  Share shareOf(const Series& series) const;
  bool inRange(const Number& number) const {
    return expect_ && number >= expect_->first && number <= expect_->last;
  }

  std::optional<ExpectedRange> expect_;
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
