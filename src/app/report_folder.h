// One folder of a run, from its listing (or its named files) to its report: the unit a run
// calls for each folder it reports, whatever found the folder.
#pragma once

#include <string>
#include <string_view>

#include "analysis/name_list.h"
#include "app/command_line.h"
#include "app/folder_jobs.h"
#include "report/options.h"

// What the run shares between its folders: the options, the host, and whether the page's
// frame has been written.
struct Run {
  Options options;
  const HostStyle& host;
  std::string pageTitle;
  bool pageStarted = false;
};

struct FolderOutcome {
  int exitCode = 0;
  bool stopsRun = false;  // a key, or an output that can't go on: no further folder
};

// Tests and lists the job's folder (or takes its named files) and reports it.
FolderOutcome reportFolder(Run& run, const FolderJob& job);

// Reports the names of one folder, listed or given, as the folder part shows it.
FolderOutcome reportNames(Run& run, NameList& names, std::string_view shownFolder);

// The end of a run that output can't go on with: quiet when its reader went away, a message
// and a failure when the system refused the bytes.
FolderOutcome outcomeOfStop(const Run& run);

// A message of the tool: on standard error with the program's name in front where the host
// says so, else (Windows) on standard output like the report, its folder HTML-escaped in HTML
// mode.
void writeMessage(const Run& run, std::string_view before, std::string_view folder,
                  std::string_view after);

// A failure of the system, on standard error on every platform, after the program's name.
void writeFailure(const HostStyle& host, std::string_view before, std::string_view folder,
                  std::string_view after);

// The text in double quotes.
std::string quoted(std::string_view text);

// The path as messages and reports show it: control characters masked where the host does.
std::string shownPath(const HostStyle& host, std::string_view path);
