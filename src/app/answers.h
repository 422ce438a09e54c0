// The answers a script reads, for the names of one folder: --missing and --json in place of
// the report, and the check of --check beside it. Each reads the names as series and hands
// what it finds to its writer. --json reads the series twice, a counting pass first, since
// the folder's object with its counts comes before its series; --check beside the report reads
// the series before the name set pads the numbers. Whether a series missed a number is kept
// in the run, which turns it into exit code 3.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/name_list.h"
#include "app/report_folder.h"

// Writes the answer the run asks for in place of the report, and notes in the run whether a
// series misses a number. The names are freed once read. `emptyNames` as for reportNames.
FolderOutcome answerNames(Run& run, NameList& names, std::string_view folderPart,
                          const std::vector<std::size_t>& emptyNames);

// Reads the names as series for --check and notes in the run whether one misses a number; the
// names are left as they are. Answers the message for names that make no series to check
// (the empty text when there are series).
std::string checkSeries(Run& run, NameList& names, const std::vector<std::size_t>& emptyNames);

// Whether a name makes the folder that holds it one with something to report or answer in a
// tree: a name with a digit for the report, a name of a series, with a number in --expect's
// range where given, for whatever reads the series (the answers, --check, the series view).
// What a shard notes of the names of the folders another shard answers.
bool givesSomething(std::string_view name, const Answers& answers);

// The message of a folder none of whose series has a number among the expected ones ("No
// series has a number in 1001-1100"), the expectation written as it was given.
std::string noSeriesExpected(const Expectation& expect);
