// A run that follows its folders as they fill (--watch): it holds each folder's names, updates
// them by the folders' change events and by reading the folders again from time to time, and
// ends when every series is complete, at the timeout, or when a folder can't be read any more;
// then it reports or answers the names it holds as a single run would.
#pragma once

#include <vector>

#include "app/folder_jobs.h"
#include "app/report_folder.h"
#include "app/request.h"

// Watches the jobs' folders (they name folders, not files) and reports them at the end. A
// folder that doesn't pass the folder test at the start ends the run with its message, as a
// single run would; one that disappears or can't be read later ends it with its message and
// EXIT_FAILED, and nothing else is written. A key ends it at once ("^C").
// With -r (`tree`), the trees below the jobs' folders are watched, subfolders as they are
// made, and walked and reported as a single run walks them at the end; a subfolder that goes
// is let go.
FolderOutcome watchFolders(Run& run, const std::vector<FolderJob>& jobs, const WatchRequest& watch,
                           const TreeRequest& tree);
