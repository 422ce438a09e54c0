// Paths read from a list (a file or a pipe) in place of a folder listing: the lines, the line
// formats of the usual listing commands, and the names grouped by folder into the same name
// lists a listing fills, with the listing's filters. Platform-free: the caller reads the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/name_list.h"
#include "analysis/prefix_fold.h"
#include "listing/wildcard.h"

// What a line of the list holds besides its path.
enum class ListFormat {
  plain,  // the path alone: find, rclone lsf, an inventory
  s3ls,   // aws s3 ls: date, time and size, then the key; "PRE" lines for prefixes
  url,    // gsutil ls: a URL, and "URL/:" before the objects of each folder with -r
};

// How the paths of a list read on a platform.
struct PathRules {
  std::string_view separators;     // the bytes that separate folders
  std::string_view currentFolder;  // the folder of a path without a separator, as shown
  bool dotNamesHidden;             // names that start with "." are hidden files
  WildcardRule wildcards;          // the rule --match filters names by
};

// The longest line a list may hold, line end not counted.
inline constexpr std::size_t longestListLine = 4096;

// Why a line was skipped.
enum class LineProblem { tooLong, holdsNul, notInFormat };

struct BadLine {
  std::uint64_t number;  // counts from 1
  LineProblem problem;
};

// The names of one folder of the list.
struct PathListFolder {
  std::string path;  // as the list gives it, up to and including its last separator
  NameList names;    // as a listing gives them: control characters shown as "?" where masked
};

// Text of the list into the tool's own text (where the platform's differ), with `buffer` as
// the room for it; answers the text itself where nothing changes.
using ListTextConversion = std::function<std::string_view(std::string_view, std::string& buffer)>;

struct PathListSetup {
  char lineEnd = '\n';  // "\n", where a "\r" before it belongs to the line end, or "\0"
  ListFormat format = ListFormat::plain;
  PathRules rules;
  bool masksControlBytes = true;  // names as the report shows them, or exactly
  std::string_view pattern;       // names must match it; empty: every name
  ListTextConversion conversion;  // empty: the list's text is the tool's
};

// Reads a list as its bytes come: complete lines go into the name lists of their folders
// at once, so that the list is never held; only an unfinished line waits for the next bytes.
// Empty lines, lines that end with a separator (folders, prefixes), the format's other lines
// and hidden names are skipped. A bad line is skipped and kept for the caller to name.
class PathListReader {
 public:
  explicit PathListReader(PathListSetup setup);

  // Where the next bytes of the list go: read into it, then call add().
  std::span<char> room();
  // Takes the `count` bytes read into room().
  void add(std::size_t count);
  // The end of the list: a last line without its line end is a line too. No bytes are taken
  // after it.
  void finish();

  // The bad lines found since the last call, in order.
  std::vector<BadLine> takeBadLines();

  // The folders, in path order (see pathOrderLess).
  std::vector<PathListFolder*> foldersInPathOrder(PrefixFolding folding);
  bool empty() const { return folders_.empty(); }

 private:
  void readLine(std::string_view line);
  void addPath(std::string_view path);
  PathListFolder& folderFor(std::string_view path);
  void skip(LineProblem problem) { badLines_.push_back({lineNumber_, problem}); }

  PathListSetup setup_;
  std::unique_ptr<char[]> buffer_;
  std::size_t carried_ = 0;        // the unfinished line at the start of buffer_
  bool droppingLongLine_ = false;  // within a line too long to keep: skipped up to its end
  bool bytesHoldNul_ = false;      // a NUL is among the bytes being read: lines are looked at
  std::uint64_t lineNumber_ = 1;   // of the line being read
  std::vector<BadLine> badLines_;
  std::string converted_;
  std::deque<PathListFolder> folders_;  // a deque: the index below points into its elements
  std::unordered_map<std::string_view, PathListFolder*> byPath_;
  PathListFolder* lastFolder_ = nullptr;  // lists come folder by folder: most lines hit it
};

// What a line of the format holds: the path (empty when the line names no file, as a
// folder's line), or false when it is not a line of that format.
bool pathOfLine(std::string_view line, ListFormat format, std::string_view& path);

// The order of folder paths: component by component (the texts between separators), each by
// reportOrderLess (runs of digits by value), a folder before the folders in it.
bool pathOrderLess(std::string_view a, std::string_view b, std::string_view separators,
                   PrefixFolding folding);
