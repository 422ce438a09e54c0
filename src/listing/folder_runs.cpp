/*
 * Spills folders to a temporary file and merges them back in path order. write() turns each folder
 * into a header, its path, its names with their lengths and the indices of its empty names,
 * gathered in pending_ and sent on by flush(). startMerge() gives each run a cursor, and next()
 * takes the least path among the cursors and the folders in memory, joining what they hold for it.
 * The calls go in that order: the writes, startMerge(), then next() until it answers end or
 * failed.
 */
#include "listing/folder_runs.h"

#include <algorithm>
#include <cstring>

#include "listing/path_list.h"

namespace {

// What goes to the file at once.
constexpr std::size_t writeBytes = std::size_t{1} << 20;
// A folder's header: the length of its path, its names, their bytes and its empty names.
constexpr std::size_t headBytes = 4 * sizeof(std::uint64_t);

// The bytes go out in the machine's own order, which take() expects.
void put(std::string& out, std::uint64_t value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

void put32(std::string& out, std::uint32_t value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

// Copied out, since a number can follow a name of any length and so lie at an unaligned address.
template <class Value>
Value take(const char* bytes) {
  Value value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

bool FolderRuns::flush(std::string& reason) {
  if (pending_.empty()) return true;
  if (!file_.append(pending_, reason)) return false;
  pending_.clear();
  return true;
}

bool FolderRuns::write(const std::vector<PathListFolder*>& ordered, std::string& reason) {
  if (!opened_) {
    if (!file_.open(reason)) return false;
    opened_ = true;
    pending_.reserve(writeBytes + 8192);
  }
  // A successful write() leaves nothing pending, so the file's size is where this run starts.
  const std::uint64_t begin = file_.size();
  for (const PathListFolder* folder : ordered) {
    const NameList& names = folder->names;
    put(pending_, folder->path.size());
    put(pending_, names.size());
    put(pending_, names.byteCount());
    put(pending_, folder->emptyNames.size());
    pending_ += folder->path;
    for (std::size_t n = 0; n < names.size(); ++n) {
      const std::string_view name = names[n];
      put32(pending_, static_cast<std::uint32_t>(name.size()));
      pending_ += name;
      if (pending_.size() >= writeBytes && !flush(reason)) return false;
    }
    for (const std::size_t empty : folder->emptyNames) put(pending_, empty);
    if (pending_.size() >= writeBytes && !flush(reason)) return false;
  }
  // The run's end is the file's size, so the last bytes must be in the file before the run is
  // recorded.
  if (!flush(reason)) return false;
  runs_.push_back({begin, file_.size()});
  return true;
}

void FolderRuns::startMerge(std::vector<PathListFolder*> rest, std::size_t memory) {
  pending_ = std::string();
  rest_ = std::move(rest);
  constexpr std::size_t leastBuffer = 16 << 10;
  constexpr std::size_t mostBuffer = 1 << 20;
  // An even share of the memory, within limits: 8 MiB for 16 runs gives 512 KiB each, but 1 MiB
  // for 100 runs gives 16 KiB each, more than `memory` in all. Without runs the divisor is 1, not
  // 0.
  bufferBytes_ =
      std::clamp(memory / std::max<std::size_t>(runs_.size(), 1), leastBuffer, mostBuffer);
  cursors_.resize(runs_.size());
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    cursors_[r].at = runs_[r].begin;
    cursors_[r].end = runs_[r].end;
  }
}

// Moves the unread bytes to the buffer's front and refills behind them, so pointers into the
// buffer don't outlast a call. A path or name longer than the buffer makes it grow.
bool FolderRuns::need(Cursor& cursor, std::size_t count, std::string& reason) {
  if (cursor.filled - cursor.read >= count) return true;
  if (cursor.buffer.size() < std::max(count, bufferBytes_)) {
    cursor.buffer.resize(std::max(count, bufferBytes_));
  }
  const std::size_t kept = cursor.filled - cursor.read;
  std::memmove(cursor.buffer.data(), cursor.buffer.data() + cursor.read, kept);
  cursor.read = 0;
  cursor.filled = kept;
  // Stops at the run's end, where the next run's bytes may begin.
  const std::size_t more = static_cast<std::size_t>(
      std::min<std::uint64_t>(cursor.buffer.size() - kept, cursor.end - cursor.at));
  if (kept + more < count) {
    reason = "a run ended early";
    return false;
  }
  if (!file_.read(cursor.at, std::span<char>(cursor.buffer.data() + kept, more), reason)) {
    return false;
  }
  cursor.at += more;
  cursor.filled += more;
  return true;
}

bool FolderRuns::readHead(Cursor& cursor, std::string& reason) {
  // Both tests count: the file part can be read to its end while folders still wait in the buffer.
  if (cursor.at == cursor.end && cursor.read == cursor.filled) {
    cursor.done = true;
    cursor.buffer = std::vector<char>();
    return true;
  }
  if (!need(cursor, headBytes, reason)) return false;
  const char* head = cursor.buffer.data() + cursor.read;
  // All four numbers are taken before the next need(), which may move the bytes `head` points to.
  const auto pathBytes = static_cast<std::size_t>(take<std::uint64_t>(head));
  cursor.names = take<std::uint64_t>(head + 8);
  cursor.bytes = take<std::uint64_t>(head + 16);
  cursor.empties = take<std::uint64_t>(head + 24);
  cursor.read += headBytes;
  if (!need(cursor, pathBytes, reason)) return false;
  cursor.path.assign(cursor.buffer.data() + cursor.read, pathBytes);
  cursor.read += pathBytes;
  return true;
}

// Starts just after the folder's path and ends by reading the next folder's header, ready for the
// next comparison.
bool FolderRuns::readNames(Cursor& cursor, PathListFolder& folder, std::string& reason) {
  const std::size_t before = folder.names.size();
  for (std::uint64_t n = 0; n < cursor.names; ++n) {
    if (!need(cursor, sizeof(std::uint32_t), reason)) return false;
    const auto length = take<std::uint32_t>(cursor.buffer.data() + cursor.read);
    cursor.read += sizeof(std::uint32_t);
    if (!need(cursor, length, reason)) return false;
    folder.names.add(std::string_view(cursor.buffer.data() + cursor.read, length));
    cursor.read += length;
  }
  for (std::uint64_t e = 0; e < cursor.empties; ++e) {
    if (!need(cursor, sizeof(std::uint64_t), reason)) return false;
    const auto empty = take<std::uint64_t>(cursor.buffer.data() + cursor.read);
    cursor.read += sizeof(std::uint64_t);
    // An index counts within its own run: after 3 names from earlier runs, index 1 becomes 4.
    folder.emptyNames.push_back(before + static_cast<std::size_t>(empty));
  }
  return readHead(cursor, reason);
}

FolderRuns::Next FolderRuns::next(PathListFolder& folder, std::string& reason) {
  if (!started_) {
    started_ = true;
    for (Cursor& cursor : cursors_) {
      if (!readHead(cursor, reason)) return Next::failed;
    }
  }
  const std::string* least = nullptr;
  for (const Cursor& cursor : cursors_) {
    if (cursor.done) continue;
    if (least == nullptr || pathOrderLess(cursor.path, *least, separators_, folding_)) {
      least = &cursor.path;
    }
  }
  PathListFolder* const restHead = nextRest_ < rest_.size() ? rest_[nextRest_] : nullptr;
  if (restHead != nullptr &&
      (least == nullptr || pathOrderLess(restHead->path, *least, separators_, folding_))) {
    least = &restHead->path;
  }
  if (least == nullptr) return Next::end;
  // Copied before readNames() runs, which overwrites the cursor's path that `least` may point to.
  folder.path = *least;
  folder.names = NameList();
  folder.emptyNames.clear();
  std::uint64_t names = 0;
  std::uint64_t bytes = 0;
  bool inRuns = false;
  for (const Cursor& cursor : cursors_) {
    if (!cursor.done && cursor.path == folder.path) {
      inRuns = true;
      names += cursor.names;
      bytes += cursor.bytes;
    }
  }
  const bool restToo = restHead != nullptr && restHead->path == folder.path;
  // Held in memory alone, the folder is swapped over whole, and its indices need no shift.
  if (restToo && !inRuns) {
    folder.names.swap(restHead->names);
    folder.emptyNames.swap(restHead->emptyNames);
    ++nextRest_;
    return Next::folder;
  }
  if (restToo) {
    names += restHead->names.size();
    bytes += restHead->names.byteCount();
  }
  folder.names.reserve(static_cast<std::size_t>(names), static_cast<std::size_t>(bytes));
  // The runs in the order they were written, the folders in memory last: the list's order.
  for (Cursor& cursor : cursors_) {
    if (cursor.done || cursor.path != folder.path) continue;
    if (!readNames(cursor, folder, reason)) return Next::failed;
  }
  if (restToo) {
    // Shifted as in readNames(): after 5 names from the runs, index 0 becomes 5.
    const std::size_t before = folder.names.size();
    NameList& restNames = restHead->names;
    for (std::size_t n = 0; n < restNames.size(); ++n) folder.names.add(restNames[n]);
    for (const std::size_t empty : restHead->emptyNames)
      folder.emptyNames.push_back(before + empty);
    restNames = NameList();
    restHead->emptyNames = {};
    ++nextRest_;
  }
  return Next::folder;
}
