// From the paths of a command line to the folders a run reports, one job each.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"

// One folder to report: listed through its search path, or given by the names of files named
// on the command line.
struct FolderJob {
  std::string searchPath;  // what the listing reads
  std::string folderPart;  // the search path up to and including its last separator
  bool namedFiles = false;           // the names below are the folder's names; nothing is listed
  std::vector<std::string> names;
  std::string missingFile;  // a file named as typed that doesn't exist, in a folder that does
  std::string fileFailure;  // why missingFile couldn't be asked, where it may exist after all
};

// The jobs of the paths, in the order given. A path whose last part holds "*" or "?" is a
// folder and a pattern; one that names an existing folder is that folder, dot or no dot;
// where the host takes file arguments, one that names a file is a name of its folder, and the
// files of one folder make one job, at the place of the first of them, and one whose last part
// has a dot but no "*" or "?" and names nothing in a folder that exists is a missing file.
// Anything else goes by the pattern test (see searchPathFor). An empty path is a folder that
// doesn't exist.
std::vector<FolderJob> planFolders(const std::vector<std::string>& paths, const HostStyle& host);
