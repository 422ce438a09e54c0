// A run over a list of paths (--from): the list read into the names of its folders as it
// comes, then each folder reported as a listed folder is, in path order.
#pragma once

#include "app/report_folder.h"
#include "app/request.h"

// Reads the list and reports its folders: one after the other as folders of the command line
// are, or `asTree` (-r) as a tree run reports the folders it walks. A bad line is named on
// standard error and skipped, and the run fails (EXIT_FAILED) when its report is done; a list
// that can't be read to its end is not reported at all, as a folder's listing that fails is
// not.
FolderOutcome reportList(Run& run, const ListRequest& list, bool asTree);
