#include "analysis/series_progress.h"

namespace {

// The series a name belongs to: the texts before and after its frame number, folded as the
// series compare them, with a zero byte between them (no name holds one).
std::string seriesKey(std::string_view name, const RunPosition& run, PrefixFolding folding) {
  std::string key;
  key.reserve(name.size() - (run.end - run.begin) + 1);
  for (std::size_t i = 0; i < run.begin; ++i) {
    key.push_back(static_cast<char>(foldedByte(name, i, folding)));
  }
  key.push_back('\0');
  const std::string_view after = name.substr(run.end);
  for (std::size_t i = 0; i < after.size(); ++i) {
    key.push_back(static_cast<char>(foldedByte(after, i, folding)));
  }
  return key;
}

}  // namespace

SeriesProgress::Presence& SeriesProgress::Numbers::at(const Number& number) {
  if (const auto small = number.smallValue()) return small_[*small];
  return large_[number];
}

void SeriesProgress::Numbers::eraseIfUnused(const Number& number) {
  if (const auto small = number.smallValue()) {
    const auto found = small_.find(*small);
    if (found != small_.end() && found->second.files == 0) small_.erase(found);
    return;
  }
  const auto found = large_.find(number);
  if (found != large_.end() && found->second.files == 0) large_.erase(found);
}

// The large numbers all lie beyond the small ones: no number is negative.
Number SeriesProgress::Numbers::first() const {
  return small_.empty() ? large_.begin()->first : Number(small_.begin()->first);
}

Number SeriesProgress::Numbers::last() const {
  return large_.empty() ? Number(small_.rbegin()->first) : large_.rbegin()->first;
}

void SeriesProgress::add(std::string_view name, bool empty) { change(name, empty, 1); }

void SeriesProgress::remove(std::string_view name, bool empty) { change(name, empty, -1); }

SeriesProgress::Share SeriesProgress::shareOf(const Series& series) const {
  Share share;
  if (expect_) {
    share.counted = series.inRange > 0;
    share.present = series.presentInRange;
    share.spanned = expect_->last - expect_->first + 1;
  } else {
    share.counted = !series.numbers.empty();
    share.present = series.present;
    if (share.counted) {
      share.spanned = series.numbers.last() - series.numbers.first() + 1;
    }
  }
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
    if (by < 0 && found == series_.end()) return;
    recent_ = found != series_.end() ? &*found : &*series_.try_emplace(key).first;
    recentBefore_.assign(textBefore);
    recentAfter_.assign(textAfter);
  }
  Series& series = recent_->second;

  const Share before = shareOf(series);
  const Number number = Number::fromDigits(name.substr(run.begin, run.end - run.begin));
  Presence& presence = series.numbers.at(number);
  const bool wasPresent = presence.present();
  const bool hadFile = presence.files > 0;
  if (by > 0) {
    ++presence.files;
    if (empty) ++presence.emptyFiles;
  } else {
    if (presence.files > 0) --presence.files;
    if (empty && presence.emptyFiles > 0) --presence.emptyFiles;
  }
  const bool isPresent = presence.present();
  const bool hasFile = presence.files > 0;
  const bool counts = inRange(number);
  if (isPresent != wasPresent) {
    const Number step = isPresent ? 1 : -1;
    series.present += step;
    if (counts) series.presentInRange += step;
  }
  if (counts && hasFile != hadFile) series.inRange += hasFile ? 1 : -1;
  if (!hasFile) series.numbers.eraseIfUnused(number);
  const Share after = shareOf(series);

  if (before.counted) {
    --counted_;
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
    recent_ = nullptr;
  }
}
