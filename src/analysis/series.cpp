#include "analysis/series.h"

#include <algorithm>
#include <cstring>
#include <string>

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
  for (std::size_t i = out.size(); i > start; value /= 10) out[--i] = static_cast<char>('0' + value % 10);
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

// A key of the set, taken apart.
struct SeriesKey {
  std::string_view identity;  // the text before and after the number, with the zero between
  std::string_view before;
  std::string_view after;
  std::string_view significant;  // the number's digits without leading zeros
  std::size_t runLength = 0;
  bool empty = false;
};

SeriesKey readKey(std::string_view key, std::size_t lengthDigits) {
  SeriesKey parts;
  const std::size_t afterStart = key.find('\0') + 1;
  const std::size_t numberStart = key.find('\0', afterStart) + 1;
  parts.identity = key.substr(0, numberStart - 1);
  parts.before = key.substr(0, afterStart - 1);
  parts.after = key.substr(afterStart, numberStart - 1 - afterStart);
  const std::size_t significantLength = readDecimal(key.substr(numberStart, lengthDigits));
  const std::size_t digitsStart = numberStart + lengthDigits;
  parts.significant = key.substr(digitsStart, significantLength);
  std::string_view tail = key.substr(digitsStart + significantLength);
  parts.empty = tail.ends_with(emptyMark);
  if (parts.empty) tail.remove_suffix(1);
  parts.runLength = readDecimal(tail);
  return parts;
}

}  // namespace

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

SeriesSet::SeriesSet(const NameList& names, const std::vector<std::size_t>& emptyNames,
                     PrefixFolding folding)
    : folding_(folding) {
  // The keys' exact size first: growing a list of millions of keys copies all of them.
  std::size_t count = 0;
  std::size_t bytes = 0;
  std::size_t longestNumber = 1;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string_view name = names[n];
    const RunPosition run = frameRun(name);
    if (!run.found()) continue;
    const std::size_t significant = run.end - significantStart(name, run);
    longestNumber = std::max(longestNumber, significant);
    ++count;
    bytes += name.size() - (run.end - run.begin) + 2 + significant +
             decimalLength(run.end - run.begin) + 1;
  }
  lengthDigits_ = decimalLength(longestNumber);
  keys_.reserve(count, bytes + count * lengthDigits_);

  std::string key;
  auto empty = emptyNames.begin();
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string_view name = names[n];
    const RunPosition run = frameRun(name);
    while (empty != emptyNames.end() && *empty < n) ++empty;
    if (!run.found()) continue;
    const std::size_t digits = significantStart(name, run);
    key.assign(name.substr(0, run.begin));
    key.push_back('\0');
    key.append(name.substr(run.end));
    key.push_back('\0');
    appendDecimal(key, run.end - digits, lengthDigits_);
    key.append(name.substr(digits, run.end - digits));
    appendDecimal(key, run.end - run.begin, 1);
    if (empty != emptyNames.end() && *empty == n) key.push_back(emptyMark);
    keys_.add(key);
  }
  keys_.reorder(nameOrder(keys_, folding_));
}

bool SeriesReader::nextSeries(SeriesHead& head) {
  const NameList& keys = set_.keys_;
  const std::size_t lengthDigits = set_.lengthDigits_;
  while (index_ < keys.size()) {
    const SeriesKey first = readKey(keys[index_], lengthDigits);
    std::size_t end = index_ + 1;
    std::size_t width = first.runLength;
    for (; end < keys.size(); ++end) {
      const SeriesKey key = readKey(keys[end], lengthDigits);
      if (!prefixesEqual(key.identity, first.identity, set_.folding_)) break;
      width = std::min(width, key.runLength);
    }
    std::size_t start = index_;
    Number firstSpanned;
    if (expect_) {
      while (start < end &&
             Number::fromDigits(readKey(keys[start], lengthDigits).significant) < expect_->first) {
        ++start;
      }
      const bool inRange =
          start < end &&
          Number::fromDigits(readKey(keys[start], lengthDigits).significant) <= expect_->last;
      if (!inRange) {
        index_ = end;
        continue;
      }
      firstSpanned = expect_->first;
      last_ = expect_->last;
    } else {
      firstSpanned = Number::fromDigits(first.significant);
      last_ = Number::fromDigits(readKey(keys[end - 1], lengthDigits).significant);
    }
    head = {first.before, first.after, width};
    index_ = start;
    seriesEnd_ = end;
    next_ = firstSpanned;
    runOpen_ = false;
    haveGroup_ = false;
    ended_ = false;
    queuedCount_ = 0;
    totals_ = {first.after, firstSpanned, last_, 0};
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
    const SeriesKey key = readKey(set_.keys_[index_++], set_.lengthDigits_);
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
  if (!present) return;  // its gap is found with the next number present, or at the end
  if (value > next_) {
    if (runOpen_) queue(runStart_, next_ - 1, true);
    queue(next_, value - 1, false);
    totals_.missing += value - next_;
  }
  if (!runOpen_ || value > next_) runStart_ = value;
  runOpen_ = true;
  next_ = value + 1;
}

void SeriesReader::finishSeries() {
  if (runOpen_) queue(runStart_, next_ - 1, true);
  if (next_ <= last_) {
    queue(next_, last_, false);
    totals_.missing += last_ - next_ + 1;
  }
  ended_ = true;
}

void SeriesReader::queue(const Number& first, const Number& last, bool present) {
  queued_[(queuedFirst_ + queuedCount_) % 2] = {first, last, present};
  ++queuedCount_;
}
