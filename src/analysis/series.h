// Series of files, for the answers a script reads (--missing, --json, --check): the names that
// are equal but for one number, the frame number, with the same text before it and the same
// text after it (letters compared as sequence prefixes compare them). A series is read one span
// at a time, like a sequence of the report (see found.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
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

// The names of one folder as series, sorted by the text around the frame number, then by the
// number. A name without a frame number is in no series.
class SeriesSet {
 public:
  // `emptyNames` holds the indices, rising, of the names that are files of zero bytes: their
  // numbers count as missing.
  SeriesSet(const NameList& names, const std::vector<std::size_t>& emptyNames,
            PrefixFolding folding);

  // The names that belong to a series.
  std::size_t fileCount() const { return keys_.size(); }

 private:
  friend class SeriesReader;

  // Each name becomes a key that sorts in series order under the name order: the text before
  // the number, a zero byte, the text after it, a zero byte, the count of the number's
  // significant digits (in `lengthDigits_` decimal digits), those digits, the length of the
  // run as written, and "e" for a file of zero bytes.
  NameList keys_;
  std::size_t lengthDigits_ = 1;
  PrefixFolding folding_;
};

// Reads the series of a set in order, each as its head, its spans and its totals. A series
// spans the numbers from its first file's to its last file's, or with an expected range that
// range: numbers outside it are left alone, and a series with no file in it is left out.
class SeriesReader {
 public:
  SeriesReader(const SeriesSet& set, const std::optional<ExpectedRange>& expect)
      : set_(set), expect_(expect) {}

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
  void queue(const Number& first, const Number& last, bool present);

  const SeriesSet& set_;
  const std::optional<ExpectedRange> expect_;
  std::size_t index_ = 0;      // the next key to read
  std::size_t seriesEnd_ = 0;  // the key after the series being read

  // The series being read.
  Number last_;             // the last number it spans
  Number next_;             // the first number not accounted for yet
  Number runStart_;         // the first number of the present span being read
  bool runOpen_ = false;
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
