// Series of files, for the answers a script reads (--missing, --json, --check): the names that
// are equal but for one number, the frame number, with the same text before it and the same
// text after it (letters compared as sequence prefixes compare them). A series is read one span
// at a time, like a sequence of the report (see found.h). SeriesSet turns each name into a key
// that sorts in series order (the text before the number, the rank of the text after it, the
// number) and sorts the keys with the name sort; a series keeps its own width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/found.h"
#include "analysis/frame_list.h"
#include "analysis/name_list.h"
#include "analysis/prefix_fold.h"
#include "analysis/report_order.h"

// What every series should hold: the numbers of a frame list (--expect), or without one, every
// step-th number from the series' first file to its last (--step; 1 without it).
struct Expectation {
  FrameList frames;
  std::int64_t step = 1;
};

// Where the name's extension starts: at its last ".", when what follows the dot is one to five
// ASCII letters and digits, one of them at least a letter, and the dot doesn't start the name
// (".CR2", ".mp4", ".jpeg", ".7z"; not the ".0017" of "frame.0017"). The name's size when it
// has no extension.
std::size_t extensionStart(std::string_view name);

// The frame number of a name: its last run of digits before its extension. Not found when the
// name has none, and for a name holding a zero byte (which no file system allows).
RunPosition frameRun(std::string_view name);

// The texts after the frame numbers, in classes of texts equal under the folding, each class
// ranked in the name order, so that a series' key can carry a short rank in front of its
// number instead of the text.
class AfterTexts {
 public:
  explicit AfterTexts(PrefixFolding folding);
  std::uint32_t classOf(std::string_view text);  // a new class for a text not seen before
  // Notes a name's text of its class; once every name's is noted, a class's usual text is the
  // least of them by its bytes, whatever the order of the names.
  void note(std::uint32_t textClass, std::string_view text);
  // The names whose text is the usual one, all classes together.
  std::size_t usualNames() const { return usualNames_; }
  std::size_t usualBytes() const { return usualBytes_; }  // and their texts' bytes
  void rankClasses();                                     // once every text has been seen
  std::size_t rankOf(std::uint32_t textClass) const { return ranks_[textClass]; }
  std::size_t rankDigits() const { return rankDigits_; }
  // The usual text of the class, as it was written.
  const std::string& usualText(std::uint32_t textClass) const { return usualTexts_[textClass]; }
  // The usual texts by rank, once the keys are made.
  std::vector<std::string> takeTextsByRank() { return std::move(byRank_); }

 private:
  PrefixFolding folding_;
  std::unordered_map<std::string, std::uint32_t> classes_;  // by folded text
  std::vector<std::string> foldedTexts_;                    // by class
  std::vector<std::string> usualTexts_;                     // by class
  std::vector<std::size_t> usualCounts_;                    // by class: names noted with it
  std::size_t usualNames_ = 0;
  std::size_t usualBytes_ = 0;
  std::vector<std::size_t> ranks_;                          // by class
  std::vector<std::string> byRank_;                         // the usual texts
  std::size_t rankDigits_ = 1;
  // The texts looked up last: a folder's names share few of them, and folding costs more.
  struct Recent {
    bool used = false;
    std::string text;
    std::uint32_t textClass = 0;
  };
  std::array<Recent, 4> recent_;
  std::size_t nextRecent_ = 0;
};

// The names of one folder as series, sorted by the text around the frame number (the text
// before it in the report order, report_order.h), then by the number. A name without a frame
// number is in no series.
class SeriesSet {
 public:
  // What becomes of the names read: kept, or freed before the series are sorted, so that a
  // large folder's names and its series are not held at once.
  enum class Names { kept, freed };

  // `emptyNames` holds the indices, rising, of the names that are files of zero bytes: their
  // numbers count as missing.
  SeriesSet(NameList& names, Names after, const std::vector<std::size_t>& emptyNames,
            PrefixFolding folding);

  // The names that belong to a series.
  std::size_t fileCount() const { return keys_.size(); }
  // Whether any name read holds a digit, in a series or not (`clip.mp4` is in none).
  bool digitsSeen() const { return digitsSeen_; }

 private:
  friend class SeriesReader;

  // Each name becomes a key that sorts in series order under the name order: the text before
  // the number, its runs of digits written by `beforeCoding_` (so that they sort by value, as
  // the report orders names), a zero byte, the rank of the text after it (in `rankDigits_` decimal
  // digits), the count of the number's significant digits (in `lengthDigits_`), those digits, the
  // length of the run as written, "e" for a file of zero bytes, and where the text after the
  // number is not the usual one of its class (`usualAfters_`), a zero byte and that text. The first
  // sixteen bytes, which the sort takes in one pass, hold the number of most names.
  NameList keys_;
  std::vector<std::string> usualAfters_;  // by rank
  std::size_t rankDigits_ = 1;
  std::size_t lengthDigits_ = 1;
  RunCoding beforeCoding_;
  PrefixFolding folding_;
  bool digitsSeen_ = false;
};

// Whether any of the names holds a digit.
bool anyNameHoldsADigit(const NameList& names);

// Reads the series of a set in order, each as its head, its spans and its totals. A series
// spans the numbers from its first file's to its last file's, or with a frame list expected
// the list's first to its last: numbers outside it are left alone, and a series with no file
// in it is left out. Numbers present that it doesn't expect (off its step, or between the
// ranges of the list) are counted in its totals, not as present.
class SeriesReader {
 public:
  // What becomes of the numbers that only files of zero bytes hold: gaps among the others, or
  // gaps of their own, marked empty (the series view shows them apart). They are counted in
  // the totals either way.
  enum class Empties { inGaps, apart };

  SeriesReader(const SeriesSet& set, Expectation expect, Empties empties = Empties::inGaps);

  // Makes the reader hand over the numbers present that a series doesn't expect, as spans of
  // their own (`offStep`), in their place among the others: a gap around one is cut in two.
  void handOffStep() { handOffStep_ = true; }

  // Starts the next series; false when there is none. Its width is the length of its shortest
  // frame number as written: the length all of them have when they agree.
  bool nextSeries(SeriesHead& head);

  // The next span of the series: present numbers and gaps alternate, within each range of the
  // expected numbers. False after the last, when totals() is complete.
  bool nextSpan(NumberSpan& span);

  const SeriesTotals& totals() const { return totals_; }

 private:
  // Takes in the numbers of one value: present unless all its files are empty.
  void takeNumber(const Number& value, bool present);
  void takeUnexpected(const Number& value);
  bool onStep(const Number& value) const;
  Number countOf(const Number& first, const Number& last) const;
  void closeRange();
  void finishSeries();
  void queue(const Number& first, const Number& last, bool present, bool empty = false);
  void closeRun();

  const SeriesSet& set_;
  const Expectation expect_;
  Number framesExpected_;        // how many numbers the frame list holds
  std::int64_t framesStep_ = 1;  // the step of its ranges, 0 when they differ
  bool handOffStep_ = false;
  const Empties empties_;
  std::size_t index_ = 0;        // the next key to read
  std::size_t seriesEnd_ = 0;    // the key after the series being read
  std::size_t numberStart_ = 0;  // where the number starts in the series' keys
  std::string_view usualAfter_;  // the text after the number that its keys leave out
  std::string before_;           // the series' text before the number

  // The series being read: the ranges it expects, the frame list's or its own one (a reader
  // copied at the start of a series reads it again).
  const FrameRange& rangeAt(std::size_t index) const {
    return usesOwnRange_ ? ownRange_ : expect_.frames[index];
  }
  FrameRange ownRange_;
  bool usesOwnRange_ = true;
  std::size_t rangeCount_ = 0;
  std::size_t range_ = 0;  // the range being read
  std::int64_t step_ = 1;  // its step
  Number limit_;           // numbers above it are left alone
  Number next_;            // the first number of the range not accounted for yet
  Number runStart_;        // the first number of the span being read: present, or of empty files
  bool runOpen_ = false;
  bool runEmpty_ = false;  // the open run is of empty files (kept apart)
  std::string_view groupDigits_;  // the number of the files being taken in
  Number groupValue_;
  bool groupPresent_ = false;
  bool haveGroup_ = false;
  bool ended_ = true;
  std::vector<NumberSpan> queued_;
  std::size_t queuedFirst_ = 0;
  SeriesTotals totals_;
};
