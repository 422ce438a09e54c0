// What a run is asked to do, read once from the command line before any work starts.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "report/options.h"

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
};
