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
#include <unordered_set>
#include <vector>

#include "analysis/name_list.h"
#include "analysis/prefix_fold.h"
#include "listing/folder_runs.h"
#include "listing/shard.h"
#include "listing/wildcard.h"

// What a line of the list holds besides its path.
enum class ListFormat {
  plain,        // the path alone: find, rclone lsf, an inventory
  s3ls,         // aws s3 ls: date, time and size, then the key; "PRE" lines for prefixes
  url,          // gsutil ls: a URL, and "URL/:" before the objects of each folder with -r
  s3inventory,  // a line of an S3 Inventory report (CSV): bucket, key (URL-encoded), size...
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
  std::vector<std::size_t> emptyNames;  // where noted: the names of zero bytes, rising
};

// Text of the list into the tool's own text (where the platform's differ), with `buffer` as
// the room for it; answers the text itself where nothing changes.
using ListTextConversion = std::function<std::string_view(std::string_view, std::string& buffer)>;

struct PathListSetup {
  char lineEnd = '\n';  // "\n", where a "\r" before it belongs to the line end, or "\0"
  ListFormat format = ListFormat::plain;
  PathRules rules;
  bool masksControlBytes = true;  // names as the report shows them, or exactly
  bool notesEmptyFiles = false;   // the names whose line gives a size of 0 go to emptyNames
  std::string_view pattern;       // names must match it; empty: every name
  ListTextConversion conversion;  // empty: the list's text is the tool's
  // The folders whose names are kept; the names of the others are only looked at with
  // `givesSomething`, when given, and let go.
  Shard shard;
  std::function<bool(std::string_view name)> givesSomething;
  // The memory the names may take (0: no bound): beyond it, the folders read so far are
  // written to a temporary file as a run in path order (`folding` orders them) and memory
  // starts again; nextFolder merges the runs back.
  std::size_t memoryBudget = 0;
  PrefixFolding folding = PrefixFolding::utf8;
  bool keepsFolderPaths = false;  // the paths of the folders written to runs, for folderPaths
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

  // With the plain format: s3ls when most of the list's first lines are lines of aws s3 ls
  // (whose dates and sizes would be taken for parts of the names), else plain.
  ListFormat formatOfMostLines() const;

  // The folders held in memory, in path order (see pathOrderLess): after finish(), all of the
  // list's when nothing was written to a temporary file.
  std::vector<PathListFolder*> foldersInPathOrder(PrefixFolding folding);

  // After finish(): the next folder in path order, in memory or merged from the runs, moved
  // into `folder`, each folder once with all its names in the list's order.
  using Next = FolderRuns::Next;
  Next nextFolder(PathListFolder& folder);
  // After finish(), before nextFolder: the paths of all folders, in path order (where runs
  // were written, with keepsFolderPaths only).
  std::vector<std::string> folderPaths();

  // Whether a temporary file couldn't be made, written or read: the reader takes no bytes
  // after that. What the system said, and where.
  bool failed() const { return !failure_.empty(); }
  const std::string& failure() const { return failure_; }
  const std::string& temporaryFolder() const { return runs_->folder(); }
  // How many runs went to the temporary file.
  std::size_t runCount() const { return runs_ ? runs_->runCount() : 0; }
  // Whether no line named a file, in any shard's folder.
  bool empty() const { return !anyName_; }
  // Whether the list's names are of more than one folder, in any shard.
  bool severalFolders() const { return severalFolders_; }
  // Whether a name of another shard's folder gave something (see PathListSetup).
  bool otherShardsGaveSomething() const { return otherShardsGaveSomething_; }

 private:
  void readLine(std::string_view line);
  void addPath(std::string_view path, bool isEmpty = false);
  void readInventoryLine(std::string_view line);
  PathListFolder& folderFor(std::string_view path);
  // Whether the folder is the shard's, remembering the last one that isn't.
  bool holdsFolder(std::string_view path);
  void skip(LineProblem problem) { badLines_.push_back({lineNumber_, problem}); }
  void spill();

  PathListSetup setup_;
  std::unique_ptr<char[]> buffer_;
  std::size_t carried_ = 0;        // the unfinished line at the start of buffer_
  bool droppingLongLine_ = false;  // within a line too long to keep: skipped up to its end
  bool bytesHoldNul_ = false;      // a NUL is among the bytes being read: lines are looked at
  std::uint64_t lineNumber_ = 1;   // of the line being read
  std::vector<BadLine> badLines_;
  std::uint64_t sampledLines_ = 0;  // plain lines looked at for another format's shape
  std::uint64_t s3Lines_ = 0;       // of them, lines of aws s3 ls
  std::string converted_;
  std::string decoded_;                 // an S3 Inventory line's path
  std::deque<PathListFolder> folders_;  // a deque: the index below points into its elements
  std::unordered_map<std::string_view, PathListFolder*> byPath_;
  PathListFolder* lastFolder_ = nullptr;  // lists come folder by folder: most lines hit it
  bool anyName_ = false;
  std::string firstFolderPath_;  // of the list's first name
  bool severalFolders_ = false;
  std::string lastOtherFolder_;  // the last folder of another shard that a line named
  bool otherShardsGaveSomething_ = false;
  std::size_t held_ = 0;              // the memory the folders take, as counted against the budget
  std::unique_ptr<FolderRuns> runs_;  // once the budget was reached
  std::unordered_set<std::string> spilledPaths_;  // of the folders written to runs
  std::vector<PathListFolder*> ordered_;   // what nextFolder hands out without runs
  std::size_t nextOrdered_ = 0;
  std::string failure_;
};

// What a line of the format holds: the path (empty when the line names no file, as a
// folder's line), or false when it is not a line of that format.
bool pathOfLine(std::string_view line, ListFormat format, std::string_view& path);

// A line of an S3 Inventory report in CSV: fields separated by commas, each in double quotes
// (in which "" is a quote) or bare; the bucket, the key URL-encoded ("%2F" and the like for
// bytes, "+" for a space), and where the report has it the size. The path is
// "s3://BUCKET/KEY", the key decoded.
struct InventoryLine {
  enum class Reading { read, notInFormat, holdsNul };
  Reading reading = Reading::read;
  bool hasSize = false;  // a third field of digits alone
  std::uint64_t size = 0;
};
InventoryLine readInventoryLine(std::string_view line, std::string& path);

// The order of folder paths: component by component (the texts between separators), each by
// reportOrderLess (runs of digits by value), a folder before the folders in it.
bool pathOrderLess(std::string_view a, std::string_view b, std::string_view separators,
                   PrefixFolding folding);
