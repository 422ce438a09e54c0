// What a run is asked to do, read once from the command line before any work starts.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "report/options.h"

// How a run walks the folder trees below its paths.
struct TreeRequest {
  bool recursive = false;    // -r: every folder below each folder too
  bool followLinks = false;  // -L: links to folders are walked into
  int maxDepth = -1;         // --max-depth: the levels below each folder; -1: all
  unsigned threads = 0;      // -j: the threads that list folders; 0: from the hardware

  static constexpr unsigned mostThreads = 1024;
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
  TreeRequest tree;

  // The paths as typed: folders, folders with a pattern, files. A Windows command tail holds
  // one, trimmed and unquoted as the command tail rules say.
  std::vector<std::string> paths;
};
