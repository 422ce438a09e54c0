// Series of files, for the answers a script reads (--missing, --json, --check): the names that
// are equal but for one number, the frame number, with the same text before it and the same
// text after it (letters compared as sequence prefixes compare them). A series is read one span
// at a time, like a sequence of the report (see found.h).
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
#include "analysis/name_list.h"
#include "analysis/prefix_fold.h"

// The numbers every series should hold (--expect FIRST-LAST), first <= last.
struct ExpectedRange {
  Number first;
  Number last;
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
  void rankClasses();                            // once every text has been seen
  std::size_t rankOf(std::uint32_t textClass) const { return ranks_[textClass]; }
  std::size_t rankDigits() const { return rankDigits_; }
  // The first text seen of the class, as it was written.
  const std::string& firstText(std::uint32_t textClass) const { return firstTexts_[textClass]; }
  // The first texts by rank, once the keys are made.
  std::vector<std::string> takeTextsByRank() { return std::move(byRank_); }

 private:
  PrefixFolding folding_;
  std::unordered_map<std::string, std::uint32_t> classes_;  // by folded text
  std::vector<std::string> foldedTexts_;                    // by class
  std::vector<std::string> firstTexts_;                     // by class
  std::vector<std::size_t> ranks_;                          // by class
  std::vector<std::string> byRank_;                         // the first texts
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

// The names of one folder as series, sorted by the text around the frame number, then by the
// number. A name without a frame number is in no series.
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

 private:
  friend class SeriesReader;

  // Each name becomes a key that sorts in series order under the name order: the text before
  // the number, a zero byte, the rank of the text after it (in `rankDigits_` decimal digits),
  // the count of the number's significant digits (in `lengthDigits_`), those digits, the
  // length of the run as written, "e" for a file of zero bytes, and where the text after the
  // number is not the first of its class that was seen (`usualAfters_`), a zero byte and that
  // text. The first sixteen bytes, which the sort takes in one pass, hold the number of most
  // names.
  NameList keys_;
  std::vector<std::string> usualAfters_;  // by rank
  std::size_t rankDigits_ = 1;
  std::size_t lengthDigits_ = 1;
  PrefixFolding folding_;
};

// Reads the series of a set in order, each as its head, its spans and its totals. A series
// spans the numbers from its first file's to its last file's, or with an expected range that
// range: numbers outside it are left alone, and a series with no file in it is left out.
class SeriesReader {
 public:
  // What becomes of the numbers that only files of zero bytes hold: gaps among the others, or
  // gaps of their own, marked empty (the series view shows them apart). They are counted in
  // the totals either way.
  enum class Empties { inGaps, apart };

  SeriesReader(const SeriesSet& set, const std::optional<ExpectedRange>& expect,
               Empties empties = Empties::inGaps)
      : set_(set), expect_(expect), empties_(empties) {}

  // Starts the next series; false when there is none. Its width is the length of its shortest
  // frame number as written: the length all of them have when they agree.
  bool nextSeries(SeriesHead& head);

  // The next span of the series: present numbers and gaps alternate. False after the last,
  // when totals() is complete.
  bool nextSpan(NumberSpan& span);

  const SeriesTotals& totals() const { return totals_; }

 private:
  // Takes in the numbers of one value: present unless all its files are empty.
  void takeNumber(const Number& value, bool present);
  void finishSeries();
  void queue(const Number& first, const Number& last, bool present, bool empty = false);
  void closeRun();

  const SeriesSet& set_;
  const std::optional<ExpectedRange> expect_;
  const Empties empties_;
  std::size_t index_ = 0;        // the next key to read
  std::size_t seriesEnd_ = 0;    // the key after the series being read
  std::size_t numberStart_ = 0;  // where the number starts in the series' keys
  std::string_view usualAfter_;  // the text after the number that its keys leave out

  // The series being read.
  Number last_;      // the last number it spans
  Number next_;      // the first number not accounted for yet
  Number runStart_;  // the first number of the span being read: present, or of empty files
  bool runOpen_ = false;
  bool runEmpty_ = false;  // the open run is of empty files (kept apart)
  std::string_view groupDigits_;  // the number of the files being taken in
  Number groupValue_;
  bool groupPresent_ = false;
  bool haveGroup_ = false;
  bool ended_ = true;
  NumberSpan queued_[2];
  std::size_t queuedFirst_ = 0;
  std::size_t queuedCount_ = 0;
  SeriesTotals totals_;
};
