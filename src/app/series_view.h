// The series view (-s) of one folder's names: the series the answers read, written as a
// report for a person (the writer: report/series_view.h).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "analysis/name_list.h"
#include "app/report_folder.h"

// Writes the folder's series in place of the report: a line with the folder's counts, then
// a line per series shown; in a tree (linesOnly) the lines alone, counted into the run's
// tally for the tree's summary. Notes in the run whether a series misses a number. The names
// are freed once read. `emptyNames` as for reportNames.
FolderOutcome viewSeries(Run& run, NameList& names, std::string_view folderPart,
                         const std::vector<std::size_t>& emptyNames);

// The summary line of a tree or a list in the series view: the folders read and the run's
// counts.
void writeViewSummary(const Run& run, std::uint64_t foldersRead, std::uint64_t foldersUnread);
