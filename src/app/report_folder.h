// One folder of a run, from its listing (or its named files) to its report: the unit a run
// calls for each folder it reports, whatever found the folder. The listing runs on a
// ListingThread while this thread polls the keyboard and, after a second, shows the progress
// line: a key ends the run at once, and the listing stops at its next directory read. Only a
// complete listing is reported.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/name_list.h"
#include "app/command_line.h"
#include "app/folder_jobs.h"
#include "app/request.h"
#include "console/console.h"
#include "listing/shard.h"
#include "report/options.h"
#include "report/page_summary.h"
#include "report/series_view.h"

// What the run shares between its folders: the options, the host, whether the page's frame
// has been written and the figures of its summary, whether a series missed a number, and what
// the folders reported so far held.
struct Run {
  Options options;
  const HostStyle& host;
  std::string pageSubject;  // what the page reports, as shown: its folders
  bool pageStarted = false;
  Answers answers;
  bool foundGap = false;  // in the sense of the answers' options; --check answers it
  SequenceTally tally;
  bool quiet = false;  // --quiet: no progress line while a folder is read
  bool stopped = false;  // a key or a reader that went away ended the run before its end
  PageSummary summary{};
  // Messages go to standard error with the program's name on Windows too: an option beyond -a
  // and -h was given. (They always do on POSIX and with an answer.)
  bool messagesOnStandardError = false;
  bool severalPaths = false;  // the command line or the list names more than one folder
  Shard shard{};  // the folders the run answers: with --shard, its shard's alone
  ViewCounts viewTally{};  // the series view: what its folders counted, for a tree's summary
  SeriesPageSummary viewSummary{};  // the series view's summary at a page's end
};

struct FolderOutcome {
  int exitCode = 0;
  bool stopsRun = false;  // a key, or an output that can't go on: no further folder
};

// Tests and lists the job's folder (or takes its named files) and reports it.
FolderOutcome reportFolder(Run& run, const FolderJob& job);

// Reports or answers the names of one folder, listed or given, whose folder part is
// `folderPart` (as typed: the report masks its control bytes where the host does).
// `emptyNames` holds the indices, rising, of the names of files of zero bytes, when the
// answers ask for them (--empty-missing).
FolderOutcome reportNames(Run& run, NameList& names, std::string_view folderPart,
                          const std::vector<std::size_t>& emptyNames = {});

// Builds the name set of a folder's names, wherever the names are (a tree builds it on the
// thread that listed them). Answers its depth count, 0 when no name holds a digit, and -1
// when the names are too many to sort.
int prepareNameSet(NameList& names, const HostStyle& host);

// Reports a name set that prepareNameSet built and answered `maxDepth` for, the rest of
// reportNames for the report alone.
FolderOutcome reportNameSet(Run& run, const NameList& names, int maxDepth,
                            std::string_view folderPart);

// Before the first byte of the first folder's report: the page's frame, where it has one.
void startReport(Run& run);

// Tests a folder before it is listed: true when it exists; else its message is written and
// `outcome` says what the run makes of it. The test runs where this thread can leave it: a key
// while it waits stops the run.
bool testFolder(Run& run, std::string_view folderPart, FolderOutcome& outcome);

// The end of a folder that holds nothing to report or answer: its message, except in a tree,
// which says so once for each of its roots, and EXIT_NOTHING_TO_REPORT. With several paths the
// message names the folder.
FolderOutcome nothingToReport(const Run& run, std::string_view message,
                              std::string_view folderPart);

// The text in double quotes, as messages show a folder.
std::string quoted(std::string_view text);

// A message of the tool about a folder: on standard error with the program's name in front
// where the host says so or an answer fills standard output, else (the Windows report) on
// standard output like the report, its folder HTML-escaped in HTML mode.
void writeMessage(const Run& run, std::string_view before, std::string_view folder,
                  std::string_view after);

// The end of a run that output can't go on with: quiet when its reader went away, a message
// and a failure when the system refused the bytes.
FolderOutcome outcomeOfStop(Run& run);

// The end of a run that a key stopped: "^C" where the report goes, or on standard error beside
// an answer, whose standard output holds nothing but the answer.
FolderOutcome outcomeOfKey(Run& run);

// The exit code of a run that ended with `exitCode`: EXIT_GAPS where --check saw a gap, and
// EXIT_STOPPED for an answer or a check that was stopped before it was complete and saw no
// gap (a plain report stopped by a key or its reader was written as far as it was wanted).
int exitOfRun(const Run& run, int exitCode);

// Waits for a call that may block, looking at the keyboard while it waits: false at a key.
template <class Call>
bool waitUnlessKey(Call& call) {
  while (!call.wait(std::chrono::milliseconds(20))) {
    if (pollKeyNow()) return false;
  }
  return true;
}

// A failure of the system, on standard error on every platform, after the program's name.
void writeFailure(const HostStyle& host, std::string_view before, std::string_view folder,
                  std::string_view after);

// The path as messages and reports show it: control characters masked where the host does.
std::string shownPath(const HostStyle& host, std::string_view path);

// What a page that reports these folders is about: the folders, as shown.
std::string pageSubjectOf(const HostStyle& host, const std::vector<std::string_view>& folders);
