/*
 * Keeps running totals over many series while file names are added and removed one at a time: how
 * many series count, how many are incomplete, and how many numbers they hold and should hold. A
 * name's folded texts around its frame number find its series, and the number's file counts are
 * then adjusted. The series' share of the totals is worked out before and after that change, and
 * the totals move by the difference, so the other series are not visited. What a series should
 * hold comes from the frame list, or else from its first and last file and the step.
 */
#include "analysis/series_progress.h"

#include <algorithm>

namespace {

// The series a name belongs to: the texts before and after its frame number, folded as the
// series compare them, with a zero byte between them (no name holds one).
std::string seriesKey(std::string_view name, const RunPosition& run, PrefixFolding folding) {
  std::string key;
  key.reserve(name.size() - (run.end - run.begin) + 1);
  for (std::size_t i = 0; i < run.begin; ++i) {
    key.push_back(static_cast<char>(foldedByte(name, i, folding)));
  }
  // Without the separator "a1b" and "ab1" would both give "ab" and fall into one series.
  key.push_back('\0');
  const std::string_view after = name.substr(run.end);
  for (std::size_t i = 0; i < after.size(); ++i) {
    key.push_back(static_cast<char>(foldedByte(after, i, folding)));
  }
  return key;
}

}  // namespace

SeriesProgress::Presence SeriesProgress::Numbers::at(const Number& number) const {
  const auto small = number.smallValue();
  if (!small) {
    // Numbers with no small value are kept here with their full counts; the sets below serve only
    // the small ones.
    const auto found = large_.find(number);
    return found == large_.end() ? Presence{} : found->second;
  }
  const auto value = static_cast<std::uint64_t>(*small);
  if (!files_.contains(value)) return {};
  if (!several_.empty()) {
    const auto found = several_.find(value);
    if (found != several_.end()) return found->second;
  }
  // A number in neither map has exactly one file, so one bit tells its whole state: {1, 1} when
  // that file is empty, {1, 0} when it is not.
  return {1, unwritten_.contains(value) ? 1u : 0u};
}

void SeriesProgress::Numbers::set(const Number& number, Presence presence) {
  const auto small = number.smallValue();
  if (!small) {
    if (presence.files == 0) {
      large_.erase(number);
    } else {
      large_[number] = presence;
    }
    return;
  }
  const auto value = static_cast<std::uint64_t>(*small);
  if (presence.files == 0) {
    files_.erase(value);
    unwritten_.erase(value);
    several_.erase(value);
    return;
  }
  files_.insert(value);
  if (presence.files > 1) {
    several_[value] = presence;
  } else if (!several_.empty()) {
    // Going from two files to one must drop the entry, since at() looks here first and would
    // return the old count.
    several_.erase(value);
  }
  if (presence.present()) {
    unwritten_.erase(value);
  } else {
    unwritten_.insert(value);
  }
}

// At least one number must be held, here and in last(): with both containers empty there is
// nothing to read.
Number SeriesProgress::Numbers::first() const {
  return files_.empty() ? large_.begin()->first : Number(static_cast<std::int64_t>(files_.first()));
}

Number SeriesProgress::Numbers::last() const {
  return large_.empty() ? Number(static_cast<std::int64_t>(files_.last())) : large_.rbegin()->first;
}

SeriesProgress::SeriesProgress(const Expectation& expect, PrefixFolding folding)
    : expect_(expect), folding_(folding) {
  // Counted once, as every series is measured against the same list.
  listCount_ = 0;
  for (const FrameRange& range : expect_.frames) listCount_ += frameCount(range);
}

void SeriesProgress::add(std::string_view name, bool empty) { change(name, empty, 1); }

void SeriesProgress::remove(std::string_view name, bool empty) { change(name, empty, -1); }

std::int64_t SeriesProgress::remainderOf(const Number& number) const {
  if (const auto small = number.smallValue()) return *small % expect_.step;
  std::int64_t remainder = 0;
  number.dividedBy(expect_.step, remainder);
  return remainder;
}

// Whether a range of the frame list holds the number, on its step.
bool SeriesProgress::listed(const Number& number) const {
  const FrameList& frames = expect_.frames;
  // Finds the first range that starts above the number, so only the one before it can hold the
  // number. With ranges 1-9 step 2 and 20-30, the number 8 lands on 1-9 and fails on the step: 8 -
  // 1 leaves remainder 1.
  const auto above = std::upper_bound(
      frames.begin(), frames.end(), number,
      [](const Number& value, const FrameRange& range) { return value < range.first; });
  if (above == frames.begin()) return false;
  const FrameRange& range = *(above - 1);
  if (number > range.last) return false;
  if (range.step == 1) return true;
  std::int64_t remainder = 0;
  (number - range.first).dividedBy(range.step, remainder);
  return remainder == 0;
}

SeriesProgress::Share SeriesProgress::shareOf(const Series& series) const {
  Share share;
  if (!expect_.frames.empty()) {
    // The other two fields are filled in even when the series doesn't count; change() reads them
    // only if counted is set.
    share.counted = series.inList > 0;
    share.present = series.presentInList;
    share.spanned = listCount_;
    return share;
  }
  share.counted = !series.numbers.empty();
  if (!share.counted) return share;
  const Number first = series.numbers.first();
  const Number last = series.numbers.last();
  if (expect_.step == 1) {
    share.present = series.present;
    share.spanned = last - first + 1;
    return share;
  }
  // The numbers expected are those of the first number's remainder.
  std::int64_t remainder = 0;
  // With step 2 and files 1, 3 and 4, the span is (4 - 1) / 2 + 1 = 2 numbers and remainder 1 has
  // two present, so the series is complete. Adding 0 moves the first number to remainder 0, whose
  // count is already kept: 0 and 4 present of 3 expected.
  share.spanned = (last - first).dividedBy(expect_.step, remainder) + 1;
  const auto found = series.presentByRemainder.find(remainderOf(first));
  share.present = found == series.presentByRemainder.end() ? Number(0) : found->second;
  return share;
}

void SeriesProgress::change(std::string_view name, bool empty, int by) {
  const RunPosition run = frameRun(name);
  if (!run.found()) return;
  // Names come mostly series after series: the series of the name before, when its texts
  // around the number are the same bytes, is this one's, without folding them again.
  const std::string_view textBefore = name.substr(0, run.begin);
  const std::string_view textAfter = name.substr(run.end);
  if (recent_ == nullptr || textBefore != recentBefore_ || textAfter != recentAfter_) {
    const std::string key = seriesKey(name, run, folding_);
    const auto found = series_.find(key);
    // Removing a name of an unknown series changes nothing, and no empty series is made for it.
    if (by < 0 && found == series_.end()) return;
    recent_ = found != series_.end() ? &*found : &*series_.try_emplace(key).first;
    recentBefore_.assign(textBefore);
    recentAfter_.assign(textAfter);
  }
  Series& series = recent_->second;

  // Must be taken before the counts change, as it is what the totals now contain for this series.
  const Share before = shareOf(series);
  const Number number = Number::fromDigits(name.substr(run.begin, run.end - run.begin));
  Presence presence = series.numbers.at(number);
  const bool wasPresent = presence.present();
  const bool hadFile = presence.files > 0;
  if (by > 0) {
    ++presence.files;
    if (empty) ++presence.emptyFiles;
  } else {
    if (presence.files > 0) --presence.files;
    if (empty && presence.emptyFiles > 0) --presence.emptyFiles;
  }
  series.numbers.set(number, presence);
  const bool isPresent = presence.present();
  const bool hasFile = presence.files > 0;
  const bool lists = !expect_.frames.empty();
  // Only a change of state moves the counts: a second written file of a number already present
  // adds nothing.
  if (isPresent != wasPresent) {
    const Number step = isPresent ? 1 : -1;
    if (lists) {
      if (listed(number)) series.presentInList += step;
    } else if (expect_.step == 1) {
      series.present += step;
    } else {
      const auto counted = series.presentByRemainder.try_emplace(remainderOf(number), 0).first;
      counted->second += step;
      if (counted->second == 0) series.presentByRemainder.erase(counted);
    }
  }
  // Follows files rather than presence, so an empty file counts here too.
  if (lists && hasFile != hadFile && withinList(number)) series.inList += hasFile ? 1 : -1;
  const Share after = shareOf(series);

  if (before.counted) {
    --counted_;
    // Incomplete means present differs from spanned, tested on the same share that was added
    // earlier, so each subtraction undoes its addition.
    if (before.present != before.spanned) --incomplete_;
    present_ = present_ - before.present;
    spanned_ = spanned_ - before.spanned;
  }
  if (after.counted) {
    ++counted_;
    if (after.present != after.spanned) ++incomplete_;
    present_ += after.present;
    spanned_ += after.spanned;
  }
  if (series.numbers.empty()) {
    series_.erase(recent_->first);
    // The pointer would otherwise refer to the erased series when the next name has the same
    // texts.
    recent_ = nullptr;
  }
}
