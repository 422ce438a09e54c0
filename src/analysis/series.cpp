#include "analysis/series.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "analysis/decimal_digits.h"
#include "analysis/name_sort.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr std::size_t longestExtension = 5;
// Must not be a digit: it follows the run's length, whose digits readNumber reads up to the first
// other byte.
constexpr char emptyMark = 'e';

// The run's last digit stays even when it is a zero: "0017" leaves "17" and "0000" leaves "0", so
// a number has at least one significant digit.
std::size_t significantStart(std::string_view name, const RunPosition& run) {
  std::size_t start = run.begin;
  while (start + 1 < run.end && name[start] == '0') ++start;
  return start;
}

// The number of a key and what follows it.
struct KeyNumber {
  std::string_view significant;  // the number's digits without leading zeros
  std::size_t runLength = 0;
  bool empty = false;
  std::string_view after;  // the text after the number, as the name has it
};

// `usualAfter` is the text after the number that the key leaves out: its class's usual text.
KeyNumber readNumber(std::string_view key, std::size_t numberStart, std::size_t lengthDigits,
                     std::string_view usualAfter) {
  KeyNumber number;
  // The count tells the number from the run's length right behind it: in "2994" the 2 takes "99"
  // as the number and leaves "4" as the length, which is how 0099 is stored.
  const std::size_t significantLength = readDecimal(key.substr(numberStart, lengthDigits));
  const std::size_t digitsStart = numberStart + lengthDigits;
  number.significant = key.substr(digitsStart, significantLength);
  std::size_t i = digitsStart + significantLength;
  const std::size_t lengthStart = i;
  while (i < key.size() && isAsciiDigit(key[i])) ++i;
  number.runLength = readDecimal(key.substr(lengthStart, i - lengthStart));
  number.empty = i < key.size() && key[i] == emptyMark;
  if (number.empty) ++i;
  number.after = i < key.size() ? key.substr(i + 1) : usualAfter;  // past the zero byte
  return number;
}

// Whether the key belongs to the series whose identity (the text before the number, a zero
// byte and the rank of the text after it) is given.
bool inSeries(std::string_view key, std::string_view identity, PrefixFolding folding) {
  if (key.size() <= identity.size()) return false;
  const std::string_view own = key.substr(0, identity.size());
  return own == identity || prefixesEqual(own, identity, folding);
}

}  // namespace

AfterTexts::AfterTexts(PrefixFolding folding) : folding_(folding) {}

std::uint32_t AfterTexts::classOf(std::string_view text) {
  for (const Recent& recent : recent_) {
    if (recent.used && recent.text == text) return recent.textClass;
  }
  std::string folded(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    folded[i] = static_cast<char>(foldedByte(text, i, folding_));
  }
  const auto [found, added] =
      classes_.emplace(std::move(folded), static_cast<std::uint32_t>(foldedTexts_.size()));
  if (added) {
    foldedTexts_.push_back(found->first);
    usualTexts_.emplace_back(text);
    usualCounts_.push_back(0);
  }
  Recent& replaced = recent_[nextRecent_];
  nextRecent_ = (nextRecent_ + 1) % recent_.size();
  replaced = {true, std::string(text), found->second};
  return found->second;
}

void AfterTexts::note(std::uint32_t textClass, std::string_view text) {
  std::string& usual = usualTexts_[textClass];
  std::size_t& count = usualCounts_[textClass];
  if (count > 0 && text > usual) return;
  if (count > 0 && text == usual) {
    ++count;
    ++usualNames_;
    usualBytes_ += text.size();
    return;
  }
  // A text less than every one before: the names of the usual text so far are no longer
  // counted, and none of the new one came before it.
  usualNames_ -= count;
  usualBytes_ -= count * usual.size();
  usual.assign(text);
  count = 1;
  ++usualNames_;
  usualBytes_ += text.size();
}

void AfterTexts::rankClasses() {
  std::vector<std::uint32_t> order(foldedTexts_.size());
  for (std::uint32_t c = 0; c < order.size(); ++c) order[c] = c;
  // The report's order, as for the text before the number: ".mp9" before ".mp10". Texts of two
  // classes never compare as equal in it.
  std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
    return compareInReportOrder(usualTexts_[a], usualTexts_[b], folding_) < 0;
  });
  ranks_.assign(order.size(), 0);
  for (std::size_t r = 0; r < order.size(); ++r) ranks_[order[r]] = r;
  for (const std::uint32_t textClass : order) byRank_.push_back(usualTexts_[textClass]);
  rankDigits_ = decimalLength(order.empty() ? 0 : order.size() - 1);
}

std::size_t extensionStart(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name.size();
  const std::string_view extension = name.substr(dot + 1);
  if (extension.empty() || extension.size() > longestExtension) return name.size();
  bool letter = false;
  for (const char c : extension) {
    if (!isAsciiDigit(c) && !isAsciiLetter(c)) return name.size();
    letter = letter || isAsciiLetter(c);
  }
  return letter ? dot : name.size();
}

RunPosition frameRun(std::string_view name) {
  // The zero byte ends the text before the number in a key, so a name holding one would be split
  // in the wrong place.
  if (std::memchr(name.data(), '\0', name.size()) != nullptr) return {};
  // Starting before the extension keeps the digit of ".mp4" from being taken: "shot_0017.mp4"
  // gives 5 to 9. Text between the number and the extension is stepped over, as in
  // "take_12_final.mov". Without a digit both ends reach 0.
  std::size_t end = extensionStart(name);
  while (end > 0 && !isAsciiDigit(name[end - 1])) --end;
  std::size_t begin = end;
  while (begin > 0 && isAsciiDigit(name[begin - 1])) --begin;
  return {begin, end};
}

bool anyNameHoldsADigit(const NameList& names) {
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (nextRun(names[n], 0).found()) return true;
  }
  return false;
}

SeriesSet::SeriesSet(NameList& names, Names after, const std::vector<std::size_t>& emptyNames,
                     PrefixFolding folding)
    : folding_(folding) {
  // The keys' exact size first: growing a list of millions of keys copies all of them.
  AfterTexts afterTexts(folding);
  std::size_t count = 0;
  std::size_t bytes = 0;
  std::size_t longestNumber = 1;
  RunCoding::Size beforeParts;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string_view name = names[n];
    const RunPosition run = frameRun(name);
    if (!run.found()) {
      digitsSeen_ = digitsSeen_ || nextRun(name, 0).found();
      continue;
    }
    digitsSeen_ = true;
    const std::string_view afterText = name.substr(run.end);
    const std::size_t significant = run.end - significantStart(name, run);
    longestNumber = std::max(longestNumber, significant);
    ++count;
    // The text before the number (its size as coded is known once every name is fitted), a
    // zero byte, the digits, the run's length, the empty mark, and the text after the number
    // (left out below where it is the usual one); the rank and the count of digits are added
    // below.
    const RunCoding::Size before = beforeCoding_.fit(name.substr(0, run.begin));
    beforeParts.bytes += before.bytes;
    beforeParts.runs += before.runs;
    bytes += 1 + significant + decimalLength(run.end - run.begin) + 1 + 1 + afterText.size();
    afterTexts.note(afterTexts.classOf(afterText), afterText);
  }
  afterTexts.rankClasses();
  rankDigits_ = afterTexts.rankDigits();
  lengthDigits_ = decimalLength(longestNumber);
  bytes += beforeCoding_.sizeOf(beforeParts);
  bytes -= afterTexts.usualNames() + afterTexts.usualBytes();
  keys_.reserve(count, bytes + count * (lengthDigits_ + rankDigits_));

  std::string key;
  auto empty = emptyNames.begin();
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string_view name = names[n];
    const RunPosition run = frameRun(name);
    while (empty != emptyNames.end() && *empty < n) ++empty;
    if (!run.found()) continue;
    const std::size_t digits = significantStart(name, run);
    const std::string_view afterText = name.substr(run.end);
    key.clear();
    beforeCoding_.appendCoded(key, name.substr(0, run.begin));
    key.push_back('\0');
    const std::uint32_t afterClass = afterTexts.classOf(afterText);
    appendDecimal(key, afterTexts.rankOf(afterClass), rankDigits_);
    appendDecimal(key, run.end - digits, lengthDigits_);
    key.append(name.substr(digits, run.end - digits));
    appendDecimal(key, run.end - run.begin, 1);
    if (empty != emptyNames.end() && *empty == n) key.push_back(emptyMark);
    // Most names have their class's usual text after the number: the key leaves it out.
    if (afterText != afterTexts.usualText(afterClass)) {
      key.push_back('\0');
      key.append(afterText);
    }
    keys_.add(key);
  }
  usualAfters_ = afterTexts.takeTextsByRank();
  if (after == Names::freed) {
    NameList freed;
    freed.swap(names);
  }
  keys_.reorder(nameOrder(keys_, folding_));
}

SeriesReader::SeriesReader(const SeriesSet& set, Expectation expect, Empties empties)
    : set_(set), expect_(std::move(expect)), empties_(empties) {
  framesExpected_ = 0;
  bool stepSeen = false;
  for (const FrameRange& range : expect_.frames) {
    framesExpected_ += frameCount(range);
    if (range.first == range.last) continue;  // one number is on every step
    if (stepSeen && range.step != framesStep_) framesStep_ = 0;
    if (!stepSeen) framesStep_ = range.step;
    stepSeen = true;
  }
}

bool SeriesReader::nextSeries(SeriesHead& head) {
  const NameList& keys = set_.keys_;
  const std::size_t lengthDigits = set_.lengthDigits_;
  const FrameList& frames = expect_.frames;
  while (index_ < keys.size()) {
    const std::string_view firstKey = keys[index_];
    const std::size_t beforeLength = firstKey.find('\0');
    numberStart_ = beforeLength + 1 + set_.rankDigits_;
    const std::string_view identity = firstKey.substr(0, numberStart_);
    usualAfter_ = set_.usualAfters_[readDecimal(identity.substr(beforeLength + 1))];
    const auto numberAt = [&](std::size_t index) {
      return readNumber(keys[index], numberStart_, lengthDigits, usualAfter_);
    };
    const KeyNumber first = numberAt(index_);
    std::size_t end = index_ + 1;
    std::size_t width = first.runLength;
    for (; end < keys.size() && inSeries(keys[end], identity, set_.folding_); ++end) {
      width = std::min(width, numberAt(end).runLength);
    }
    std::size_t start = index_;
    if (!frames.empty()) {
      while (start < end &&
             Number::fromDigits(numberAt(start).significant) < frames.front().first) {
        ++start;
      }
      if (start == end || Number::fromDigits(numberAt(start).significant) > frames.back().last) {
        index_ = end;  // no file in the range
        continue;
      }
      usesOwnRange_ = false;
      rangeCount_ = frames.size();
      limit_ = frames.back().last;
      totals_.expected = framesExpected_;
      head.step = framesStep_;
    } else {
      limit_ = Number::fromDigits(numberAt(end - 1).significant);
      ownRange_.first = Number::fromDigits(first.significant);
      ownRange_.step = expect_.step;
      ownRange_.last = lastOnStep(ownRange_.first, limit_, expect_.step);
      usesOwnRange_ = true;
      rangeCount_ = 1;
      totals_.expected = frameCount(ownRange_);
      head.step = expect_.step;
    }
    before_.clear();
    set_.beforeCoding_.appendDecoded(before_, firstKey.substr(0, beforeLength));
    head.before = before_;
    head.after = first.after;
    head.width = width;
    index_ = start;
    seriesEnd_ = end;
    range_ = 0;
    step_ = rangeAt(0).step;
    next_ = rangeAt(0).first;
    runOpen_ = false;
    haveGroup_ = false;
    ended_ = false;
    queued_.clear();
    queuedFirst_ = 0;
    totals_.after = first.after;
    totals_.first = rangeAt(0).first;
    totals_.last = rangeAt(rangeCount_ - 1).last;
    totals_.missing = 0;
    totals_.offStep = 0;
    totals_.empty = 0;
    return true;
  }
  return false;
}

bool SeriesReader::nextSpan(NumberSpan& span) {
  while (queuedFirst_ == queued_.size() && !ended_) {
    queued_.clear();
    queuedFirst_ = 0;
    if (index_ == seriesEnd_) {
      // The last number first: its spans go out before those of the end.
      if (haveGroup_) {
        haveGroup_ = false;
        takeNumber(groupValue_, groupPresent_);
        continue;
      }
      finishSeries();
      break;
    }
    const KeyNumber key =
        readNumber(set_.keys_[index_++], numberStart_, set_.lengthDigits_, usualAfter_);
    if (haveGroup_ && key.significant == groupDigits_) {
      groupPresent_ = groupPresent_ || !key.empty;
      continue;
    }
    if (haveGroup_) takeNumber(groupValue_, groupPresent_);
    groupDigits_ = key.significant;
    groupValue_ = Number::fromDigits(key.significant);
    groupPresent_ = !key.empty;
    haveGroup_ = true;
    if (groupValue_ > limit_) {
      // Past the expected numbers: the rest of the series is left alone.
      haveGroup_ = false;
      index_ = seriesEnd_;
    }
  }
  if (queuedFirst_ == queued_.size()) return false;
  span = queued_[queuedFirst_++];
  return true;
}

bool SeriesReader::onStep(const Number& value) const {
  if (step_ == 1) return true;
  std::int64_t remainder = 0;
  (value - rangeAt(range_).first).dividedBy(step_, remainder);
  return remainder == 0;
}

Number SeriesReader::countOf(const Number& first, const Number& last) const {
  if (step_ == 1) return last - first + 1;
  std::int64_t remainder = 0;
  return (last - first).dividedBy(step_, remainder) + 1;
}

void SeriesReader::takeNumber(const Number& value, bool present) {
  while (range_ < rangeCount_ && rangeAt(range_).last < value) closeRange();
  const bool expected = range_ < rangeCount_ && !(value < rangeAt(range_).first) && onStep(value);
  if (!present) {
    if (!expected) return;  // empty files of a number nobody expects
    totals_.empty += 1;
    // In a gap, its gap is found with the next number present, or at the end.
    if (empties_ == Empties::inGaps) return;
  }
  if (!expected) {
    takeUnexpected(value);
    return;
  }
  const bool empty = !present;
  if (value > next_) {
    closeRun();
    queue(next_, value - step_, false);
    totals_.missing += countOf(next_, value - step_);
  } else if (runOpen_ && runEmpty_ != empty) {
    closeRun();
  }
  if (!runOpen_) runStart_ = value;
  runOpen_ = true;
  runEmpty_ = empty;
  if (empty) totals_.missing += 1;
  next_ = value + step_;
}

void SeriesReader::closeRun() {
  if (runOpen_) queue(runStart_, next_ - step_, !runEmpty_, runEmpty_);
  runOpen_ = false;
}

void SeriesReader::takeUnexpected(const Number& value) {
  totals_.offStep += 1;
  if (!handOffStep_) return;
  if (range_ < rangeCount_ && value > next_) {
    // The gap up to the expected number below the value goes out before it.
    std::int64_t remainder = 0;
    (value - rangeAt(range_).first).dividedBy(step_, remainder);
    const Number below = value - remainder;
    closeRun();
    queue(next_, below, false);
    totals_.missing += countOf(next_, below);
    next_ = below + step_;
  } else {
    closeRun();
  }
  queued_.push_back({value, value, true, 1, true, false});
}

void SeriesReader::closeRange() {
  const Number& last = rangeAt(range_).last;
  closeRun();
  if (next_ <= last) {
    queue(next_, last, false);
    totals_.missing += countOf(next_, last);
  }
  if (++range_ < rangeCount_) {
    next_ = rangeAt(range_).first;
    step_ = rangeAt(range_).step;
  }
}

void SeriesReader::finishSeries() {
  while (range_ < rangeCount_) closeRange();
  ended_ = true;
}

void SeriesReader::queue(const Number& first, const Number& last, bool present, bool empty) {
  queued_.push_back({first, last, present, step_, false, empty});
}
