// What a run is asked to do, read once from the command line before any work starts.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "analysis/series.h"
#include "console/console.h"
#include "listing/path_list.h"
#include "report/frame_lines.h"
#include "listing/shard.h"
#include "report/options.h"

// A list of paths to check in place of listing folders: --from and the options for it.
struct ListRequest {
  bool given = false;          // --from
  std::string file;            // "-" for standard input
  bool nullSeparated = false;  // --null: each path ends with a NUL, not a line end
  ListFormat format = ListFormat::plain;
  std::string pattern;  // --match: the names must match it; empty: every name
  std::uint64_t memory = 0;  // --memory: the bytes the list's names may take; 0: the default
};

// How a run walks the folder trees below its paths.
struct TreeRequest {
  bool recursive = false;    // -r: every folder below each folder too
  bool followLinks = false;  // -L: links to folders are walked into
  int maxDepth = -1;         // --max-depth: the levels below each folder; -1: all
  unsigned threads = 0;      // -j: the threads that list folders; 0: from the hardware

  static constexpr unsigned mostThreads = 1024;
};

// The answers a script reads, beside the report or in its place.
struct Answers {
  enum class Form {
    report,        // the report, as without these options
    missingNames,  // --missing: the names of the missing files
    json,          // --json: JSON Lines
    frames,        // --frames: each series' pattern and its missing frames as a frame list
  };
  Form form = Form::report;
  bool check = false;         // --check: exit code 3 when a series misses a number
  bool emptyMissing = false;  // --empty-missing: files of zero bytes count as missing
  Expectation expect;         // --expect FRAMES, --step N
  bool stepGiven = false;     // --step, also --step 1
  std::optional<PatternStyle> patternStyle;  // --pattern-style: how --frames writes patterns
  // -s, --series: the report shows the series, for a person to read (the form stays the
  // report's: colours, -a and -h as for it).
  bool seriesView = false;

  // Whether the run reads the folders' names as series.
  bool readsSeries() const { return form != Form::report || check || seriesView; }
};

// A run that follows its folders as they fill (--watch), until their series are complete.
struct WatchRequest {
  bool given = false;  // --watch
  // --interval: how often the folders are read again besides their change events; 0: never
  // (where no events come, the folders are then read again every `defaultInterval`). Not
  // given: `defaultInterval`.
  std::optional<std::chrono::milliseconds> interval;
  std::optional<std::chrono::milliseconds> timeout;  // --timeout: the run ends then at the latest

  static constexpr std::chrono::milliseconds defaultInterval{5000};
};

struct Request {
  enum class Action {
    report,   // check the paths
    usage,    // nothing to check: the usage text, exit code 1
    help,     // --help
    version,  // --version
    refuse,   // a bad command line: `error` says why, exit code 1
  };
  Action action = Action::report;
  std::string error;

  Options options;
  ColourChoice colours = ColourChoice::automatic;
  bool quiet = false;  // --quiet: no progress line while folders are read
  TreeRequest tree;
  Answers answers;

  // The paths as typed: folders, folders with a pattern, files. A Windows command tail holds
  // one, trimmed and unquoted as the command tail rules say.
  std::vector<std::string> paths;

  ListRequest list;

  // An option other than the Windows command tail's "-a " and "-h " was given (any option on
  // POSIX): on Windows, its messages then go to standard error with the program's name.
  bool otherOptions = false;
  Shard shard;  // --shard K/N: only the folders of shard K of N
  WatchRequest watch;
};
