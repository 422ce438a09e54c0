// One folder of a run, from its listing (or its named files) to its report: the unit a run
// calls for each folder it reports, whatever found the folder.
#pragma once

#include <string>
#include <string_view>

#include "analysis/analysis.h"
#include "analysis/name_list.h"
#include "app/command_line.h"
#include "app/folder_jobs.h"
#include "report/options.h"

// What the run shares between its folders: the options, the host, whether the page's frame
// has been written, and what the folders reported so far held.
struct Run {
  Options options;
  const HostStyle& host;
  std::string pageTitle;
  bool pageStarted = false;
  SequenceTally tally;
};

struct FolderOutcome {
  int exitCode = 0;
  bool stopsRun = false;  // a key, or an output that can't go on: no further folder
};

// Tests and lists the job's folder (or takes its named files) and reports it.
FolderOutcome reportFolder(Run& run, const FolderJob& job);

// Reports the names of one folder, listed or given, as the folder part shows it: the name set
// (prepareNameSet), then its report (reportNameSet).
FolderOutcome reportNames(Run& run, NameList& names, std::string_view shownFolder);

// Builds the name set of a folder's names, wherever the names are (a tree builds it on the
// thread that listed them). Answers its depth count, 0 when no name holds a digit, and -1
// when the names are too many to sort.
int prepareNameSet(NameList& names, const HostStyle& host);

// Reports a name set that prepareNameSet built and answered `maxDepth` for.
FolderOutcome reportNameSet(Run& run, const NameList& names, int maxDepth,
                            std::string_view shownFolder);

// Before the first byte of the first folder's report: the page's frame, where it has one.
void startReport(Run& run);

// Tests a folder before it is listed: true when it exists; else its message is written and
// `outcome` says what the run makes of it.
bool testFolder(const Run& run, std::string_view folderPart, FolderOutcome& outcome);

// A message of the tool about a folder: on standard error with the program's name in front
// where the host says so, else (Windows) on standard output like the report, its folder
// HTML-escaped in HTML mode.
void writeMessage(const Run& run, std::string_view before, std::string_view folder,
                  std::string_view after);

// The text in double quotes, as messages show a folder.
std::string quoted(std::string_view text);

// The end of a run that output can't go on with: quiet when its reader went away, a message
// and a failure when the system refused the bytes.
FolderOutcome outcomeOfStop(const Run& run);

// A failure of the system, on standard error on every platform, after the program's name.
void writeFailure(const HostStyle& host, std::string_view before, std::string_view folder,
                  std::string_view after);

// The path as messages and reports show it: control characters masked where the host does.
std::string shownPath(const HostStyle& host, std::string_view path);
