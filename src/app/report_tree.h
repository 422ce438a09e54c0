// A run over folder trees (-r): every folder below the given ones, listed on several threads
// and reported in path order by the same code as a single folder, each by its sequence lines
// alone, then one summary line; or answered, folder after folder, as a single folder is.
// For the report the walk's threads also build each folder's name set ahead of the main
// thread; for an answer or --check they leave the names as listed, and the main thread reads
// each folder as reportNames does. While it waits for the next folder the main thread polls
// the keyboard, sends what is buffered on its way and shows the progress line; a key leaves
// the walk, whose listings stop at their next directory read. Failed folders go to standard
// error and the walk goes on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/folder_jobs.h"
#include "app/report_folder.h"
#include "app/request.h"
#include "listing/tree_walk.h"

// Reports the trees below the jobs' folders, each with its job's pattern in every folder. A
// folder that can't be read is reported on standard error and the rest goes on (EXIT_FAILED
// at the end); a root without any file, or without any sequence in its tree, gets the message
// a single folder would (EXIT_NOTHING_TO_REPORT). The jobs name folders, not files.
FolderOutcome reportTrees(Run& run, const std::vector<FolderJob>& jobs, const TreeRequest& tree);

// What the folders that other shards answer held, for the message of a run that found nothing.
struct FoundElsewhere {
  bool files = false;      // a matching file
  bool something = false;  // a name that gives something to report or answer
};

// Reports folders that come from elsewhere than a walk (the folders of a list, --from -r) as a
// tree run does, in the order they come: `nextFolder` fills in the next one's path and names
// and answers false at the end. `shownOrigin` names where they came from in the message of a
// run that found no sequence among them (nor `elsewhere`).
FolderOutcome reportFoldersAsTree(Run& run, const std::function<bool(WalkedFolder&)>& nextFolder,
                                  const std::string& shownOrigin, FoundElsewhere elsewhere = {});

// Reports folders whose names are held elsewhere (a watch's) as a walk of their trees would
// report them: `nextFolder` hands them over in path order, each with its root and level, and
// answers false at the end. `shownRoots` are the roots as messages show them.
FolderOutcome reportHeldTrees(Run& run, const std::function<bool(WalkedFolder&)>& nextFolder,
                              const std::vector<std::string>& shownRoots);

// The readers a tree walk starts with when the command line doesn't say: one per CPU the process
// may use, capped; the walk adds more while its reads wait on the storage.
unsigned defaultTreeThreads();
