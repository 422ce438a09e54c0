/*
 * Builds and times the line that shows how far a read has got. ProgressLine decides when a line is
 * due, asks the console for the width, has progressText fit the text into it, and remembers
 * whether a line is on show so that clear erases only then.
 */
#include "app/progress_line.h"

#include "console/console.h"
#include "listing/listing.h"

std::string withSeparators(std::string digits) {
  // Works from the right, so an inserted comma never shifts the places still to come: 1234567 gets
  // one at 4, then at 1. Stopping at 3 avoids a leading comma.
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, 1, ',');
  return digits;
}

namespace {

// The text cut to at most `bytes` bytes, its middle left out, no character cut apart.
std::string cutInTheMiddle(std::string_view text, std::size_t bytes) {
  constexpr std::string_view gap = "...";
  if (text.size() <= bytes) return std::string(text);
  const auto isContinuation = [&text](std::size_t i) {
    return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  // Needs at least 3 bytes, or the subtraction wraps; progressText passes 12 or more. Cutting 20
  // ASCII bytes to 12 keeps 4, the gap and the last 5.
  std::size_t headEnd = (bytes - gap.size()) / 2;
  while (headEnd > 0 && isContinuation(headEnd)) --headEnd;
  std::size_t tailStart = text.size() - (bytes - gap.size() - headEnd);
  while (isContinuation(tailStart)) ++tailStart;
  return std::string(text.substr(0, headEnd)) + std::string(gap) +
         std::string(text.substr(tailStart));
}

}  // namespace

std::string progressText(std::string_view folder, const ReadingCounts& counts,
                         std::chrono::steady_clock::duration elapsed, std::size_t columns) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // Under a millisecond the rate is 0, which avoids dividing by zero.
  const std::uint64_t rate =
      milliseconds > 0 ? counts.names * 1000 / static_cast<std::uint64_t>(milliseconds) : 0;
  std::string tail = ": " + withSeparators(std::to_string(counts.names)) +
                     (counts.names == 1 ? " name" : " names");
  if (counts.tree) {
    tail += ", " + withSeparators(std::to_string(counts.foldersRead)) +
            (counts.foldersRead == 1 ? " folder read, " : " folders read, ") +
            withSeparators(std::to_string(counts.foldersWaiting)) + " waiting";
  }
  tail += " (" + withSeparators(std::to_string(rate)) + "/s)";
  constexpr std::string_view head = "reading ";
  // A folder cut shorter than this says little: the line goes without it.
  constexpr std::size_t shortestFolder = 12;
  const std::size_t fixed = head.size() + tail.size();
  // Masked before it is measured, so the length is that of the text shown.
  const std::string shownFolder = maskControlBytes(folder);
  if (fixed + shownFolder.size() <= columns) return std::string(head) + shownFolder + tail;
  if (fixed + shortestFolder <= columns) {
    return std::string(head) + cutInTheMiddle(shownFolder, columns - fixed) + tail;
  }
  // The tail is ASCII, so cutting it at a byte splits no character.
  return ("reading" + tail).substr(0, columns);
}

ProgressLine::ProgressLine(std::string_view folder, bool quiet, Clock::time_point start)
    : folder_(folder), quiet_(quiet), start_(start), due_(start + firstAfter) {}

void ProgressLine::update(const ReadingCounts& counts, Clock::time_point now) {
  if (quiet_ || now < due_) return;
  // Set before the width is asked, so that without a terminal the console is asked only once per
  // interval too.
  due_ = now + between;
  const std::size_t columns = progressLineColumns();
  if (columns == 0) return;
  showProgressLine(progressText(folder_, counts, now - start_, columns));
  shown_ = true;
}

void ProgressLine::clear() {
  if (!shown_) return;
  clearProgressLine();
  shown_ = false;
}
