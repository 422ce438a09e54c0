#include "analysis/series.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "analysis/name_sort.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr std::size_t longestExtension = 5;
constexpr char emptyMark = 'e';

std::size_t decimalLength(std::size_t value) {
  std::size_t length = 1;
  for (; value >= 10; value /= 10) ++length;
  return length;
}

void appendDecimal(std::string& out, std::size_t value, std::size_t width) {
  const std::size_t start = out.size();
  out.append(std::max(width, decimalLength(value)), '0');
  for (std::size_t i = out.size(); i > start; value /= 10)
    out[--i] = static_cast<char>('0' + value % 10);
}

std::size_t readDecimal(std::string_view digits) {
  std::size_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::size_t>(c - '0');
  return value;
}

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

// `usualAfter` is the text after the number that the key leaves out: its class's first text.
KeyNumber readNumber(std::string_view key, std::size_t numberStart, std::size_t lengthDigits,
                     std::string_view usualAfter) {
  KeyNumber number;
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
    firstTexts_.emplace_back(text);
  }
  Recent& replaced = recent_[nextRecent_];
  nextRecent_ = (nextRecent_ + 1) % recent_.size();
  replaced = {true, std::string(text), found->second};
  return found->second;
}

void AfterTexts::rankClasses() {
  std::vector<std::uint32_t> order(foldedTexts_.size());
  for (std::uint32_t c = 0; c < order.size(); ++c) order[c] = c;
  // Folded texts in byte order are the texts in the folded order of the name sort.
  std::sort(order.begin(), order.end(),
            [this](std::uint32_t a, std::uint32_t b) { return foldedTexts_[a] < foldedTexts_[b]; });
  ranks_.assign(order.size(), 0);
  for (std::size_t r = 0; r < order.size(); ++r) ranks_[order[r]] = r;
  for (const std::uint32_t textClass : order) byRank_.push_back(firstTexts_[textClass]);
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
  if (std::memchr(name.data(), '\0', name.size()) != nullptr) return {};
  std::size_t end = extensionStart(name);
  while (end > 0 && !isAsciiDigit(name[end - 1])) --end;
  std::size_t begin = end;
  while (begin > 0 && isAsciiDigit(name[begin - 1])) --begin;
  return {begin, end};
}

SeriesSet::SeriesSet(NameList& names, Names after, const std::vector<std::size_t>& emptyNames,
                     PrefixFolding folding)
    : folding_(folding) {
  // The keys' exact size first: growing a list of millions of keys copies all of them.
  AfterTexts afterTexts(folding);
  std::size_t count = 0;
  std::size_t bytes = 0;
  std::size_t longestNumber = 1;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string_view name = names[n];
    const RunPosition run = frameRun(name);
    if (!run.found()) continue;
    const std::string_view afterText = name.substr(run.end);
    const std::size_t significant = run.end - significantStart(name, run);
    longestNumber = std::max(longestNumber, significant);
    ++count;
    // The text before the number, a zero byte, the digits, the run's length, the empty mark,
    // and the text after the number where the key keeps it; the rank and the count of digits
    // are added below.
    bytes += run.begin + 1 + significant + decimalLength(run.end - run.begin) + 1;
    if (afterText != afterTexts.firstText(afterTexts.classOf(afterText))) {
      bytes += 1 + afterText.size();
    }
  }
  afterTexts.rankClasses();
  rankDigits_ = afterTexts.rankDigits();
  lengthDigits_ = decimalLength(longestNumber);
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
    key.assign(name.substr(0, run.begin));
    key.push_back('\0');
    const std::uint32_t afterClass = afterTexts.classOf(afterText);
    appendDecimal(key, afterTexts.rankOf(afterClass), rankDigits_);
    appendDecimal(key, run.end - digits, lengthDigits_);
    key.append(name.substr(digits, run.end - digits));
    appendDecimal(key, run.end - run.begin, 1);
    if (empty != emptyNames.end() && *empty == n) key.push_back(emptyMark);
    // Most names have their class's first text after the number: the key leaves it out.
    if (afterText != afterTexts.firstText(afterClass)) {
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

bool SeriesReader::nextSeries(SeriesHead& head) {
  const NameList& keys = set_.keys_;
  const std::size_t lengthDigits = set_.lengthDigits_;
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
    Number firstSpanned;
    if (expect_) {
      while (start < end && Number::fromDigits(numberAt(start).significant) < expect_->first) {
        ++start;
      }
      if (start == end || Number::fromDigits(numberAt(start).significant) > expect_->last) {
        index_ = end;  // no file in the range
        continue;
      }
      firstSpanned = expect_->first;
      last_ = expect_->last;
    } else {
      firstSpanned = Number::fromDigits(first.significant);
      last_ = Number::fromDigits(numberAt(end - 1).significant);
    }
    head = {firstKey.substr(0, beforeLength), first.after, width};
    index_ = start;
    seriesEnd_ = end;
    next_ = firstSpanned;
    runOpen_ = false;
    haveGroup_ = false;
    ended_ = false;
    queuedCount_ = 0;
    totals_.after = first.after;
    totals_.first = firstSpanned;
    totals_.last = last_;
    totals_.missing = 0;
    totals_.empty = 0;
    return true;
  }
  return false;
}

bool SeriesReader::nextSpan(NumberSpan& span) {
  while (queuedCount_ == 0 && !ended_) {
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
    if (groupValue_ > last_) {
      // Past the expected range: the rest of the series is left alone.
      haveGroup_ = false;
      index_ = seriesEnd_;
    }
  }
  if (queuedCount_ == 0) return false;
  span = queued_[queuedFirst_];
  queuedFirst_ = (queuedFirst_ + 1) % 2;
  --queuedCount_;
  return true;
}

void SeriesReader::takeNumber(const Number& value, bool present) {
  if (!present) {
    totals_.empty += 1;
    // In a gap, its gap is found with the next number present, or at the end.
    if (empties_ == Empties::inGaps) return;
  }
  const bool empty = !present;
  if (value > next_) {
    closeRun();
    queue(next_, value - 1, false);
    totals_.missing += value - next_;
  } else if (runOpen_ && runEmpty_ != empty) {
    closeRun();
  }
  if (!runOpen_) runStart_ = value;
  runOpen_ = true;
  runEmpty_ = empty;
  if (empty) totals_.missing += 1;
  next_ = value + 1;
}

void SeriesReader::closeRun() {
  if (runOpen_) queue(runStart_, next_ - 1, !runEmpty_, runEmpty_);
  runOpen_ = false;
}

void SeriesReader::finishSeries() {
  closeRun();
  if (next_ <= last_) {
    queue(next_, last_, false);
    totals_.missing += last_ - next_ + 1;
  }
  ended_ = true;
}

void SeriesReader::queue(const Number& first, const Number& last, bool present, bool empty) {
  NumberSpan& span = queued_[(queuedFirst_ + queuedCount_) % 2];
  span.first = first;
  span.last = last;
  span.present = present;
  span.empty = empty;
  ++queuedCount_;
}
