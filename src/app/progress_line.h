// The progress line of a long read: what a folder or a tree has got to, shown on standard error
// after about a second and redrawn at most ten times a second, so that a slow read (a network
// share, a cold disk) can be told from a hung one. The console shows it only on a terminal, and
// erases it before the report or a message goes on.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Decimal digits grouped by thousands: "412000" as "412,000".
std::string withSeparators(std::string digits);

// How far a read has got.
struct ReadingCounts {
  std::uint64_t names = 0;  // directory entries read
  bool tree = false;        // the folders count too
  std::uint64_t foldersRead = 0;
  std::uint64_t foldersWaiting = 0;  // known and not read yet
};

// "reading /mnt/renders/: 412,000 names (86,000/s)", or for a tree "reading shots/: 412,000
// names, 1,200 folders read, 35 waiting (86,000/s)", fitted into `columns` bytes: the folder
// is cut in its middle where the line is too long, and left out where even that doesn't fit.
std::string progressText(std::string_view folder, const ReadingCounts& counts,
                         std::chrono::steady_clock::duration elapsed, std::size_t columns);

class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // `folder` as messages show it; nothing is ever shown when `quiet`.
  ProgressLine(std::string_view folder, bool quiet, Clock::time_point start = Clock::now());

  // Shows the counts where it is time to.
  void update(const ReadingCounts& counts, Clock::time_point now = Clock::now());

  // Erases the line where one is shown.
  void clear();

 private:
  static constexpr std::chrono::milliseconds firstAfter{1000};
  static constexpr std::chrono::milliseconds between{100};

  std::string folder_;
  bool quiet_;
  Clock::time_point start_;
  Clock::time_point due_;
  bool shown_ = false;
};
