// The folder test and the folder listing: the only places that ask the file system.
#pragma once

#include <string>
#include <string_view>

#include "analysis/name_list.h"

// Whether the folder part (ending with a separator, or empty) names an existing entry. A
// folder part holding "*" or "?" answers false without asking the file system.
bool folderExists(std::string_view folderPart);

// Adds the names of the files that match the search path to the list, in the file system's
// order. Directories, hidden entries and entries that are not ordinary files are left out.
// A search that cannot start adds nothing.
void listFolder(std::string_view searchPath, NameList& names);

// Whether the text holds a control byte: 0 to 31 or 127.
bool hasControlBytes(std::string_view text);

// The text with its control bytes shown as "?", so that a name can neither break a report
// line nor send control sequences to a terminal.
std::string maskControlBytes(std::string_view text);
