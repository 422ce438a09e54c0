#include "listing/path_list.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "analysis/analysis.h"
#include "analysis/report_order.h"
#include "listing/listing.h"

namespace {

// The bytes read at once; a line that isn't finished when they end waits in front of them.
constexpr std::size_t chunkBytes = std::size_t{1} << 20;
constexpr std::size_t bufferBytes = chunkBytes + longestListLine + 1;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// Whether the text has the shape, in which "9" stands for any digit.
bool hasShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (shape[i] == '9' ? !isDigit(text[i]) : text[i] != shape[i]) return false;
  }
  return true;
}

std::string_view withoutLeadingSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// A size as aws s3 ls writes it: bytes, or with --human-readable a number and a unit.
bool isS3Size(std::string_view size) {
  const std::size_t space = size.find(' ');
  if (space == std::string_view::npos) return isDigits(size);
  const std::string_view number = size.substr(0, space);
  const std::string_view unit = size.substr(space + 1);
  const std::size_t point = number.find('.');
  const bool numberIsSound =
      point == std::string_view::npos
          ? isDigits(number)
          : isDigits(number.substr(0, point)) && isDigits(number.substr(point + 1));
  constexpr std::string_view units[] = {"Byte", "Bytes", "KiB", "MiB", "GiB",
                                        "TiB",  "PiB",   "EiB", "ZiB", "YiB"};
  return numberIsSound && std::find(std::begin(units), std::end(units), unit) != std::end(units);
}

// "2024-06-01 12:34:56       1234 renders/frame_0001.exr": the time of the object, its size
// right-aligned in ten columns (more for a size of more digits), a space and the key, which
// may itself start with spaces. Prefixes ("PRE renders/") and the totals of --summarize name
// no object.
bool pathOfS3Line(std::string_view line, std::string_view& path) {
  const std::string_view trimmed = withoutLeadingSpaces(line);
  if (trimmed.starts_with("PRE ") || trimmed.starts_with("Total Objects: ") ||
      trimmed.starts_with("Total Size: ")) {
    path = {};
    return true;
  }
  constexpr std::string_view timeShape = "9999-99-99 99:99:99 ";
  if (line.size() < timeShape.size() || !hasShape(line.substr(0, timeShape.size()), timeShape)) {
    return false;
  }
  const std::string_view rest = line.substr(timeShape.size());
  constexpr std::size_t sizeColumns = 10;
  std::size_t sizeEnd = sizeColumns;
  if (rest.size() <= sizeColumns || rest[sizeColumns] != ' ' ||
      !isS3Size(withoutLeadingSpaces(rest.substr(0, sizeColumns)))) {
    sizeEnd = rest.find(' ');
    if (sizeEnd == std::string_view::npos || !isDigits(rest.substr(0, sizeEnd))) return false;
  }
  path = rest.substr(sizeEnd + 1);
  return !path.empty();
}

// "gs://bucket/renders/frame_0001.exr": the whole URL is the path. With -r, gsutil ls writes
// "gs://bucket/renders/:" before the objects of each folder.
bool pathOfUrlLine(std::string_view line, std::string_view& path) {
  const std::size_t schemeEnd = line.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return false;
  const auto isSchemeByte = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '+' || c == '-' ||
           c == '.';
  };
  const std::string_view scheme = line.substr(0, schemeEnd);
  if (isDigit(scheme.front()) || !std::all_of(scheme.begin(), scheme.end(), isSchemeByte)) {
    return false;
  }
  path = line.ends_with("/:") ? std::string_view() : line;
  return true;
}

// The lines of a plain list looked at for the shape of another format: enough to tell, few
// enough to cost nothing on a list of millions.
constexpr std::uint64_t formatSampleLines = 1000;
// The next field of a CSV line, from `at`, unquoted into `field`; false when a quoted field
// doesn't end with its quote at the end of the line or before a comma. `at` moves past the
// comma after the field, or to npos after the last one.
bool nextCsvField(std::string_view line, std::size_t& at, std::string& field) {
  field.clear();
  if (at < line.size() && line[at] == '"') {
    ++at;
    for (;;) {
      const std::size_t quote = line.find('"', at);
      if (quote == std::string_view::npos) return false;
      field.append(line.substr(at, quote - at));
      at = quote + 1;
      if (at == line.size() || line[at] != '"') break;
      field += '"';
      ++at;
    }
    if (at == line.size()) {
      at = std::string_view::npos;
      return true;
    }
    if (line[at] != ',') return false;
    ++at;
    return true;
  }
  const std::size_t comma = line.find(',', at);
  field.append(line.substr(at, comma == std::string_view::npos ? comma : comma - at));
  at = comma == std::string_view::npos ? comma : comma + 1;
  return true;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the URL-encoded text decoded: "%XX" is the byte XX, "+" a space.
InventoryLine::Reading appendDecoded(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c != '%') {
      out += c;
    } else {
      const int high = i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) return InventoryLine::Reading::notInFormat;
      if (high == 0 && low == 0) return InventoryLine::Reading::holdsNul;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return InventoryLine::Reading::read;
}

constexpr std::uint64_t everyByte = 0x0101010101010101;
constexpr std::uint64_t lowBits = 0x7F7F7F7F7F7F7F7F;

// The high bit of each byte of the word that is zero, and of no other: no carry leaves a byte.
std::uint64_t zeroBytes(std::uint64_t w) { return ~(((w & lowBits) + lowBits) | w | lowBits); }

// Where the last separator of the path is, npos when it has none. Eight bytes at a time from
// the end: the list asks this of every path.
std::size_t lastSeparator(std::string_view path, std::string_view separators) {
  std::size_t end = path.size();
  for (; end >= 8; end -= 8) {
    std::uint64_t w;
    std::memcpy(&w, path.data() + end - 8, 8);
    std::uint64_t found = 0;
    for (const char separator : separators) {
      found |= zeroBytes(w ^ (static_cast<unsigned char>(separator) * everyByte));
    }
    if (found == 0) continue;
    // The last byte of the eight is the word's most significant on a little-endian machine.
    const auto lastFound = std::endian::native == std::endian::little
                               ? static_cast<std::size_t>(63 - std::countl_zero(found)) / 8
                               : 7 - static_cast<std::size_t>(std::countr_zero(found)) / 8;
    return end - 8 + lastFound;
  }
  for (; end > 0; --end) {
    if (separators.find(path[end - 1]) != std::string_view::npos) return end - 1;
  }
  return std::string_view::npos;
}

}  // namespace

bool pathOfLine(std::string_view line, ListFormat format, std::string_view& path) {
  switch (format) {
    case ListFormat::s3ls:
      return pathOfS3Line(line, path);
    case ListFormat::url:
      return pathOfUrlLine(line, path);
    case ListFormat::plain:
    case ListFormat::s3inventory:  // decoded into a path of its own: readInventoryLine
      break;
  }
  path = line;
  return true;
}

InventoryLine readInventoryLine(std::string_view line, std::string& path) {
  InventoryLine read;
  std::string field;
  std::size_t at = 0;
  if (!nextCsvField(line, at, field) || field.empty() || at == std::string_view::npos) {
    read.reading = InventoryLine::Reading::notInFormat;
    return read;
  }
  path = "s3://" + field + "/";
  if (!nextCsvField(line, at, field) || field.empty()) {
    read.reading = InventoryLine::Reading::notInFormat;
    return read;
  }
  read.reading = appendDecoded(field, path);
  if (read.reading != InventoryLine::Reading::read || at == std::string_view::npos) return read;
  if (!nextCsvField(line, at, field)) {
    read.reading = InventoryLine::Reading::notInFormat;
    return read;
  }
  if (isDigits(field) && field.size() <= 19) {
    read.hasSize = true;
    for (const char c : field) read.size = read.size * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return read;
}

bool pathOrderLess(std::string_view a, std::string_view b, std::string_view separators,
                   PrefixFolding folding) {
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    if (i >= a.size() || j >= b.size()) {
      if (i >= a.size() && j >= b.size()) return a < b;  // the same folders but for separators
      return i >= a.size();
    }
    const std::size_t aEnd = std::min(a.find_first_of(separators, i), a.size());
    const std::size_t bEnd = std::min(b.find_first_of(separators, j), b.size());
    const std::string_view aPart = a.substr(i, aEnd - i);
    const std::string_view bPart = b.substr(j, bEnd - j);
    if (aPart != bPart) return reportOrderLess(aPart, bPart, folding);
    i = aEnd + 1;
    j = bEnd + 1;
  }
}

PathListReader::PathListReader(PathListSetup setup)
    : setup_(std::move(setup)), buffer_(std::make_unique_for_overwrite<char[]>(bufferBytes)) {}

std::span<char> PathListReader::room() {
  return {buffer_.get() + carried_, bufferBytes - carried_};
}

void PathListReader::add(std::size_t count) {
  if (failed()) return;
  char* const begin = buffer_.get();
  const char* const end = begin + carried_ + count;
  const char* line = begin;
  const char* searchFrom = begin + carried_;  // the carried bytes hold no line end
  // A NUL in a line is rare: one look at all the bytes spares one at each line.
  bytesHoldNul_ = setup_.lineEnd != '\0' &&
                  std::memchr(begin, '\0', static_cast<std::size_t>(end - begin)) != nullptr;
  for (;;) {
    const void* found =
        std::memchr(searchFrom, setup_.lineEnd, static_cast<std::size_t>(end - searchFrom));
    if (found == nullptr || failed()) break;
    const char* lineEnd = static_cast<const char*>(found);
    if (droppingLongLine_) {
      droppingLongLine_ = false;
    } else {
      readLine(std::string_view(line, static_cast<std::size_t>(lineEnd - line)));
    }
    ++lineNumber_;
    line = searchFrom = lineEnd + 1;
  }
  const auto unfinished = static_cast<std::size_t>(end - line);
  carried_ = 0;
  if (droppingLongLine_ || failed()) return;
  // One byte more than the longest line: the "\r" of a line end may be among them.
  if (unfinished > longestListLine + 1) {
    // A list of paths that end with NUL, read without -0, is one long line of them.
    skip(bytesHoldNul_ && std::memchr(line, '\0', unfinished) != nullptr ? LineProblem::holdsNul
                                                                         : LineProblem::tooLong);
    droppingLongLine_ = true;
    return;
  }
  std::memmove(begin, line, unfinished);
  carried_ = unfinished;
}

void PathListReader::finish() {
  if (failed()) return;
  bytesHoldNul_ = setup_.lineEnd != '\0' && std::memchr(buffer_.get(), '\0', carried_) != nullptr;
  if (!droppingLongLine_ && carried_ > 0) readLine(std::string_view(buffer_.get(), carried_));
  carried_ = 0;
  droppingLongLine_ = false;
  // What only the reading needed goes before the folders are reported.
  buffer_.reset();
  byPath_ = {};
  lastFolder_ = nullptr;
  if (runs_ && !failed()) {
    runs_->startMerge(foldersInPathOrder(setup_.folding), setup_.memoryBudget);
  }
}

void PathListReader::spill() {
  if (!runs_) runs_ = std::make_unique<FolderRuns>(setup_.rules.separators, setup_.folding);
  const std::vector<PathListFolder*> ordered = foldersInPathOrder(setup_.folding);
  std::string reason;
  if (!runs_->write(ordered, reason)) {
    failure_ = reason.empty() ? "failed" : reason;
    return;
  }
  if (setup_.keepsFolderPaths) {
    for (const PathListFolder* folder : ordered) spilledPaths_.insert(folder->path);
  }
  byPath_.clear();
  lastFolder_ = nullptr;
  folders_.clear();
  held_ = 0;
}

PathListReader::Next PathListReader::nextFolder(PathListFolder& folder) {
  if (failed()) return Next::failed;
  if (runs_) {
    const Next next = runs_->next(folder, failure_);
    if (next == Next::failed && failure_.empty()) failure_ = "failed";
    return next;
  }
  if (nextOrdered_ == 0) ordered_ = foldersInPathOrder(setup_.folding);
  if (nextOrdered_ == ordered_.size()) return Next::end;
  PathListFolder& held = *ordered_[nextOrdered_++];
  folder.path = std::move(held.path);
  folder.names = NameList();
  folder.names.swap(held.names);
  folder.emptyNames = std::move(held.emptyNames);
  return Next::folder;
}

std::vector<std::string> PathListReader::folderPaths() {
  std::vector<std::string> paths(spilledPaths_.begin(), spilledPaths_.end());
  for (const PathListFolder& folder : folders_) {
    if (!spilledPaths_.contains(folder.path)) paths.push_back(folder.path);
  }
  std::sort(paths.begin(), paths.end(), [&](const std::string& a, const std::string& b) {
    return pathOrderLess(a, b, setup_.rules.separators, setup_.folding);
  });
  return paths;
}

std::vector<BadLine> PathListReader::takeBadLines() {
  std::vector<BadLine> taken;
  taken.swap(badLines_);
  return taken;
}

void PathListReader::readLine(std::string_view line) {
  if (setup_.lineEnd == '\n') {
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (bytesHoldNul_ && std::memchr(line.data(), '\0', line.size()) != nullptr) {
      return skip(LineProblem::holdsNul);
    }
  }
  if (line.size() > longestListLine) return skip(LineProblem::tooLong);
  if (line.empty()) return;
  if (setup_.format == ListFormat::plain && sampledLines_ < formatSampleLines) {
    ++sampledLines_;
    std::string_view key;
    if (pathOfS3Line(line, key)) ++s3Lines_;
  }
  if (setup_.format == ListFormat::s3inventory) return readInventoryLine(line);
  std::string_view path;
  if (!pathOfLine(line, setup_.format, path)) return skip(LineProblem::notInFormat);
  if (path.empty()) return;
  if (setup_.conversion) path = setup_.conversion(path, converted_);
  addPath(path);
}

void PathListReader::readInventoryLine(std::string_view line) {
  // The report's text is ASCII, its key's bytes UTF-8 once decoded: the text is taken into the
  // tool's before it is decoded.
  if (setup_.conversion) line = setup_.conversion(line, converted_);
  const InventoryLine read = ::readInventoryLine(line, decoded_);
  switch (read.reading) {
    case InventoryLine::Reading::notInFormat:
      return skip(LineProblem::notInFormat);
    case InventoryLine::Reading::holdsNul:
      return skip(LineProblem::holdsNul);
    case InventoryLine::Reading::read:
      break;
  }
  addPath(decoded_, read.hasSize && read.size == 0);
}

void PathListReader::addPath(std::string_view path, bool isEmpty) {
  const PathRules& rules = setup_.rules;
  const std::size_t separator = lastSeparator(path, rules.separators);
  const std::string_view name =
      separator == std::string_view::npos ? path : path.substr(separator + 1);
  // A folder's own line, or a name no file has.
  if (name.empty() || name == "." || name == "..") return;
  if (rules.dotNamesHidden && name.front() == '.') return;
  if (!setup_.pattern.empty() && !matchesWildcard(name, setup_.pattern, rules.wildcards)) return;
  const std::string_view folderPath =
      separator == std::string_view::npos ? rules.currentFolder : path.substr(0, separator + 1);
  // Counted over every shard's folders: a shard's report names its folders as the whole
  // run's does, one folder of several or not.
  if (!anyName_) {
    firstFolderPath_ = folderPath;
  } else if (!severalFolders_ && folderPath != firstFolderPath_) {
    severalFolders_ = true;
  }
  anyName_ = true;
  if (!holdsFolder(folderPath)) {
    if (!otherShardsGaveSomething_ && setup_.givesSomething) {
      otherShardsGaveSomething_ = setup_.givesSomething(name);
    }
    return;
  }
  PathListFolder& folder = folderFor(folderPath);
  const std::size_t reserved = folder.names.reservedBytes();
  if (isEmpty && setup_.notesEmptyFiles) {
    folder.emptyNames.push_back(folder.names.size());
    held_ += sizeof(std::size_t);
  }
  if (setup_.masksControlBytes && hasControlBytes(name)) {
    folder.names.add(maskControlBytes(name));
  } else {
    folder.names.add(name);
  }
  held_ += folder.names.reservedBytes() - reserved;
  if (setup_.memoryBudget != 0 && held_ > setup_.memoryBudget) spill();
}

bool PathListReader::holdsFolder(std::string_view path) {
  if (setup_.shard.isWhole()) return true;
  // Most lines of a shard's list belong to other shards: their folder is looked at first.
  if (path == lastOtherFolder_) return false;
  if (lastFolder_ != nullptr && lastFolder_->path == path) return true;
  if (setup_.shard.holds(path)) return true;
  lastOtherFolder_ = path;
  return false;
}

PathListFolder& PathListReader::folderFor(std::string_view path) {
  if (lastFolder_ != nullptr && lastFolder_->path == path) return *lastFolder_;
  const auto found = byPath_.find(path);
  if (found != byPath_.end()) return *(lastFolder_ = found->second);
  PathListFolder& folder = folders_.emplace_back();
  folder.path = path;
  byPath_.emplace(folder.path, &folder);
  // The folder, its path and its entry in the index.
  constexpr std::size_t folderBytes = sizeof(PathListFolder) + 64;
  held_ += folderBytes + folder.path.capacity();
  return *(lastFolder_ = &folder);
}

ListFormat PathListReader::formatOfMostLines() const {
  return s3Lines_ * 2 > sampledLines_ ? ListFormat::s3ls : ListFormat::plain;
}

std::vector<PathListFolder*> PathListReader::foldersInPathOrder(PrefixFolding folding) {
  std::vector<PathListFolder*> ordered;
  ordered.reserve(folders_.size());
  for (PathListFolder& folder : folders_) ordered.push_back(&folder);
  std::sort(ordered.begin(), ordered.end(), [&](const PathListFolder* a, const PathListFolder* b) {
    return pathOrderLess(a->path, b->path, setup_.rules.separators, folding);
  });
  return ordered;
}
