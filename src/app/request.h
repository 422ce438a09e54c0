// What a run is asked to do, read once from the command line before any work starts.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "listing/path_list.h"
#include "report/options.h"

// A list of paths to check in place of listing folders: --from and the options for it.
struct ListRequest {
  bool given = false;          // --from
  std::string file;            // "-" for standard input
  bool nullSeparated = false;  // --null: each path ends with a NUL, not a line end
  ListFormat format = ListFormat::plain;
  std::string pattern;  // --match: the names must match it; empty: every name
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

  // The paths as typed: folders, folders with a pattern, files. A Windows command tail holds
  // one, trimmed and unquoted as the command tail rules say.
  std::vector<std::string> paths;

  ListRequest list;
};
