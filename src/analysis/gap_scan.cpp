#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/depth_names.h"
#include "analysis/depth_pieces.h"
#include "analysis/name_at_depth.h"
#include "analysis/sequence_reader.h"
#include "analysis/work_threads.h"
#include "console/console.h"
#include "report/markers.h"
#include "report/page_depth.h"
#include "report/render.h"
#include "report/sequence_line.h"

void SequenceReader::startAt(const NameAtDepth& name, SeriesHead& head) {
  head.before = name.prefix;
  head.after = {};
  head.width = name.run.size();
  prefix_ = name.prefix;
  lastRest_ = name.rest;
  shown_ = Number::fromDigits(name.run);
  expected_ = shown_ + 1;
}

SequenceReader::Step SequenceReader::next(SeriesHead& head) {
  const NameAtDepth name = names_.at(index_++);
  if (!name.takesPart()) return Step::nameWithoutRun;
  startAt(name, head);
  // Field by field: a number holds a string, and a sequence of one name is the common case of
  // a report that lists millions of them.
  totals_.first = shown_;
  totals_.missing = 0;
  gapPending_ = false;
  ended_ = false;
  return Step::sequence;
}

void SequenceReader::goOnAfterGap(SeriesHead& head) {
  const NameAtDepth before = names_.at(index_ - 1);
  const NameAtDepth name = names_.afterPrefix(index_++, before.prefix);
  // The state a reader of the whole depth has after the gap: nextSpan keeps expected_ at the
  // number after the last name's, so the two names around the gap tell everything. This name's
  // prefix stands for the first name's: it only serves to compare, and equals it folded.
  startAt(name, head);
  pendingGap_.first = Number::fromDigits(before.run) + 1;
  pendingGap_.last = shown_ - 1;
  pendingGap_.present = false;
  gapPending_ = true;
  totals_.first = pendingGap_.first;
  totals_.missing = pendingGap_.last - pendingGap_.first + 1;
  ended_ = false;
}

bool SequenceReader::nextSpan(NumberSpan& span) {
  if (gapPending_) {
    span = pendingGap_;
    gapPending_ = false;
    return true;
  }
  if (ended_) return false;
  for (; index_ < end_; ++index_) {
    const NameAtDepth name = names_.afterPrefix(index_, prefix_);
    if (!name.takesPart()) break;
    lastRest_ = name.rest;
    const Number value = Number::fromDigits(name.run);
    if (value == expected_) {
      expected_ += 1;
      continue;
    }
    Number previous = expected_ - 1;
    if (value == previous) continue;
    // A gap ends the present span before it. A value below the one before it (which the
    // name order doesn't give) is taken as a gap of one number.
    span.first = shown_;
    span.last = std::move(previous);
    span.present = true;
    pendingGap_.first = expected_;
    pendingGap_.last = value > expected_ ? value - 1 : expected_;
    pendingGap_.present = false;
    gapPending_ = true;
    totals_.missing += pendingGap_.last - expected_ + 1;
    shown_ = value;
    expected_ = value + 1;
    ++index_;
    return true;
  }
  totals_.after = lastRest_;
  totals_.last = expected_ - 1;
  span.first = shown_;
  span.last = totals_.last;
  span.present = true;
  ended_ = true;
  return true;
}

namespace {

// The first and the last name that take part in a depth, as indices; none where no name does.
struct TakingPart {
  std::size_t first = 0;
  std::size_t last = 0;
  bool any = false;
};

TakingPart takingPartBetween(const DepthNames& names, std::size_t begin, std::size_t end) {
  TakingPart found;
  std::size_t first = begin;
  while (first < end && !names.at(first).takesPart()) ++first;
  if (first == end) return found;
  std::size_t last = end - 1;
  while (!names.at(last).takesPart()) --last;
  return {first, last, true};
}

// A depth where every name that takes part has the same prefix and the same run tells
// nothing (every file of season 01, say) and is not reported. The names that take part are
// looked for in stripes on threads: those of a deep depth may be a few at the end of a million
// (take_04_frame_0001 after the shot_0000001 of a large series), and the depth's scan waits
// for the answer.
bool isUniformDepth(const DepthNames& names) {
  const unsigned threads = threadsFor(names.size());
  const Stripes stripes{names.size(), threads};
  std::vector<TakingPart> found(threads);
  runOnThreads(threads, threads, [&](std::size_t t) {
    found[t] = takingPartBetween(names, stripes.begin(t), stripes.end(t));
  });
  const auto firstFound = std::find_if(found.begin(), found.end(),
                                       [](const TakingPart& part) { return part.any; });
  if (firstFound == found.end()) return true;
  const auto lastFound = std::find_if(found.rbegin(), found.rend(),
                                      [](const TakingPart& part) { return part.any; });
  const NameAtDepth first = names.at(firstFound->first);
  const NameAtDepth last = names.at(lastFound->last);
  return prefixesEqual(first.prefix, last.prefix, names.folding()) && first.run == last.run;
}

DepthOutcome stopByKey() {
  setTextColour(COLOUR_LIGHT_GREY);
  writeText("^C");
  writeLineEnd();
  return DepthOutcome::stopped;
}

// After a poll that found no key: an output that can't go on stops the scan too, without a
// word, since nothing more can be written. A key pressed while output was written is taken
// by the poll like any other.
DepthOutcome stopHere() { return pollKey() ? stopByKey() : DepthOutcome::stopped; }

// A page finds each sequence's strip by its line's place, so that its lines are marked one by
// one.
CompleteLines completeLines(const DepthContext& context, const PageDepth* page) {
  if (context.options.listAll) return CompleteLines::written;
  return page == nullptr ? CompleteLines::marked : CompleteLines::markedEach;
}

// Takes the reader past its next name, and past the spans of the sequence it begins.
void readThrough(SequenceReader& reader) {
  SeriesHead head;
  if (reader.next(head) != SequenceReader::Step::sequence) return;
  NumberSpan span;
  while (reader.nextSpan(span)) {
  }
}

// Why a scan ended before the end of its depth.
enum class ScanStop { none, key, output };

// One depth's report, built.
struct DepthScan {
  bool shown = false;  // false for a depth that is not reported
  DepthLines lines;
  ScanStop stop = ScanStop::none;
};

// The check of a scan on this thread: a key, or an output that can't go on.
ScanStop pollForStop() {
  if (!pollKey() && !outputStopped()) return ScanStop::none;
  return outputStopped() ? ScanStop::output : ScanStop::key;
}

// Builds the report of a depth that is reported into `scan`, and its strips into `page` where
// given, polling for a stop at the start of each sequence and after each gap.
void scanDepth(const DepthNames& names, const DepthContext& context, PageDepth* page,
               DepthScan& scan) {
  scan.shown = true;
  const int depth = names.depth();

  // The sequence lines are built first, as the header counts them; the header then goes into
  // the room kept for it.
  DepthReport& body = scan.lines.report;
  body.keepRoomInFront(depthHeaderRoom);
  // The lines of complete sequences are not shown without listAll: they need not be written.
  SequenceLineWriter writer(body, context.folderPart, completeLines(context, page));
  SequenceReader reader(names);
  // A page's strip spans its sequence, whose last number comes with its last span: a second
  // reader goes through each sequence just ahead of the first and hands on its totals.
  std::optional<SequenceReader> ahead;
  if (page != nullptr) ahead.emplace(names);
  SeriesHead head;
  NumberSpan span;
  while (!reader.atEnd()) {
    if ((scan.stop = pollForStop()) != ScanStop::none) return;
    const SequenceReader::Step step = reader.next(head);
    if (ahead) readThrough(*ahead);
    if (step != SequenceReader::Step::sequence) continue;
    writer.begin(head);
    if (page) page->begin(head, ahead->totals());
    while (reader.nextSpan(span)) {
      writer.add(span);
      if (page) page->add(span);
      if (!span.present && (scan.stop = pollForStop()) != ScanStop::none) return;
    }
    writer.end(reader.totals());
    if (page) page->end();
    ++scan.lines.sequences;
    scan.lines.missing += reader.totals().missing;
  }

  DepthReport header;
  addDepthHeader(header, scan.lines.sequences, depth, context.maxDepth);
  body.prepend(header);
}

void addToTally(const DepthScan& scan, const DepthContext& context) {
  if (context.tally == nullptr) return;
  context.tally->sequences += scan.lines.sequences;
  context.tally->missing += scan.lines.missing;
}

// Writes a scan that reached its end, its strips from `page` where given.
DepthOutcome writeDepth(const DepthScan& scan, const DepthContext& context, PageDepth* page) {
  if (!scan.shown) return DepthOutcome::goOn;
  renderDepthReport(scan.lines.report, context.options, page);
  if (page) page->finish();
  if (outputStopped()) return stopHere();
  return DepthOutcome::goOn;
}

DepthOutcome reportDepthOf(const DepthNames& names, const DepthContext& context) {
  if (isUniformDepth(names)) return DepthOutcome::goOn;
  std::optional<PageDepth> page;
  if (context.page != nullptr) {
    page.emplace(*context.page, context.pageFolder, names.depth(), context.folderPart);
  }
  DepthScan scan;
  scanDepth(names, context, page ? &*page : nullptr, scan);
  addToTally(scan, context);
  if (scan.stop == ScanStop::key) return stopByKey();
  if (scan.stop == ScanStop::output) return DepthOutcome::stopped;
  return writeDepth(scan, context, page ? &*page : nullptr);
}

}  // namespace

DepthOutcome reportDepth(const NameList& names, int depth, const DepthContext& context) {
  return reportDepthOf(DepthNames::searched(names, depth, context.folding), context);
}

namespace {

// How long the writer waits for the next depth's scan before it looks at the keyboard again.
constexpr std::chrono::milliseconds keyPollWait{20};

// The depths of a large name set scanned at once on threads, each into a scan of its own, and
// written in depth order on this thread as each is done, while the next ones are scanned. This
// thread alone polls the keyboard and writes: the scans only look at `stop`. A scan starts at
// most depthsAtOnce depths ahead of the one being written.
class DepthScans {
 public:
  DepthScans(const NameList& names, const DepthContext& context)
      : depths_(names, context.maxDepth, context.folding),
        context_(context),
        scans_(static_cast<std::size_t>(context.maxDepth)) {}

  ~DepthScans() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (scanner_.joinable()) scanner_.join();
  }

  // Two depths at once at most: a depth's report may take more memory than the names (a line
  // for each sequence, complete ones included with listAll), and with a report for each of eight threads
  // 100,000 names of 50 numbers took 230 MB at their peak, against 74 MB one depth at a time
  // (104 MB two at a time). Each depth in pieces holds its pieces and its joined report for a
  // moment: 120 MB two at a time, 74 MB one at a time, which took 1.6 times as long.
  static constexpr unsigned depthsAtOnce = 2;

  // Each depth is scanned in `wanted` pieces on as many threads. False when no thread could be
  // started.
  bool start(unsigned wanted) {
    const unsigned threads = std::min(wanted, depthsAtOnce);
    ahead_ = threads;
    pieces_ = wanted;
    try {
      scanner_ = std::thread([this, threads] {
        runOnThreads(threads, scans_.size(), [this](std::size_t i) { scan(i); });
      });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  DepthOutcome writeAll() {
    for (std::size_t i = 0; i < scans_.size(); ++i) {
      if (!waitFor(i)) return stopByKey();
      Entry& entry = scans_[i];
      if (entry.outOfMemory) throw std::bad_alloc();
      addToTally(entry.scan, context_);
      if (writeDepth(entry.scan, context_, nullptr) == DepthOutcome::stopped) {
        return DepthOutcome::stopped;
      }
      // Its memory is not needed any more. Dropped, not assigned an empty scan: a string
      // assigned an empty one keeps its buffer, and every depth's report would stay.
      std::exchange(entry.scan, DepthScan());
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        written_ = i + 1;
      }
      changed_.notify_all();
    }
    return DepthOutcome::goOn;
  }

 private:
  struct Entry {
    DepthScan scan;
    bool done = false;
    bool outOfMemory = false;
  };

  void scan(std::size_t i) {
    const int depth = static_cast<int>(i) + 1;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return i < written_ + ahead_ || stop_; });
    }
    // Built on this thread's own stack, away from the other scans' entries: the counts and the
    // report's length change with every sequence, and a cache line shared with the next entry
    // would be handed from core to core at each change.
    DepthScan scan;
    bool outOfMemory = false;
    try {
      if (!stop_) {
        const std::shared_ptr<const DepthNames> names = depths_.take(depth);
        depths_.letGo(depth);
        if (!isUniformDepth(*names)) {
          scan.shown = true;
          if (!scanInPieces(*names, context_, pieces_, pieces_, stop_, scan.lines)) {
            scan.stop = ScanStop::output;
          }
        }
      }
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    Entry& entry = scans_[i];
    entry.scan = std::move(scan);
    entry.outOfMemory = outOfMemory;
    entry.done = true;
    changed_.notify_all();
  }

  // Waits for the scan of depth i + 1, polling the keyboard before and while it waits, as a
  // scan on this thread would: false for a key.
  bool waitFor(std::size_t i) {
    for (;;) {
      if (pollKeyNow()) return false;
      std::unique_lock<std::mutex> lock(mutex_);
      if (changed_.wait_for(lock, keyPollWait, [&] { return scans_[i].done; })) return true;
    }
  }

  DepthsInTurn depths_;
  const DepthContext& context_;
  std::vector<Entry> scans_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable changed_;  // a scan is done, a depth written, or the scans stop
  std::size_t written_ = 0;          // the depths written so far
  std::size_t ahead_ = 1;
  unsigned pieces_ = 1;
  std::thread scanner_;
};

}  // namespace

DepthOutcome reportDepths(const NameList& names, const DepthContext& context) {
  const unsigned threads = threadsFor(names.size());
  if (context.page == nullptr && threads > 1) {
    DepthScans scans(names, context);
    if (scans.start(threads)) return scans.writeAll();
  }
  DepthsInTurn depths(names, context.maxDepth, context.folding);
  for (int depth = 1; depth <= context.maxDepth; ++depth) {
    const std::shared_ptr<const DepthNames> view = depths.take(depth);
    depths.letGo(depth);
    if (reportDepthOf(*view, context) == DepthOutcome::stopped) return DepthOutcome::stopped;
  }
  return DepthOutcome::goOn;
}
