// From the command line to the search path: the command tail, the options, the search path
// and its folder part, and the conventions of the host they depend on.
#pragma once

#include <string>
#include <string_view>

#include "analysis/prefix_fold.h"
#include "report/options.h"

// What differs between a Windows and a POSIX build of the same tool.
struct HostStyle {
  char separator;                     // between folders: '\\' or '/'
  std::string_view everyFilePattern;  // appended to a folder: "*.*" or "*"
  std::string_view usageCommand;      // usage line 2, after its indent
  std::string_view usageExample;      // usage line 7, the command inside the quotes
  PrefixFolding folding;              // how sequence prefixes ignore case
  bool masksControlBytes;             // whether shown paths get "?" for control bytes
};

extern const HostStyle windowsHost;
extern const HostStyle posixHost;

// The options and the search path read from the argument text.
struct Invocation {
  Options options;
  std::string searchPath;  // a folder, a separator and a file-name pattern
  std::string folderPart;  // the search path up to and including its last separator
};

// Reads the options and builds the search path from the command tail, trimmed of spaces.
Invocation readArguments(std::string_view argumentText, const HostStyle& host);

// The text with the spaces (U+0020 only) at both ends removed.
std::string_view trimSpaces(std::string_view text);
std::u16string_view trimSpaces(std::u16string_view text);

// The text after the program's name on a Windows command line, by the rules Windows
// programs read their name with. A quote that is never closed makes the whole line the name.
std::u16string_view commandTail(std::u16string_view commandLine);

// The POSIX command tail: the arguments after the program's name, joined by single spaces.
std::string joinArguments(int argc, const char* const argv[]);

// Writes the usage text in its colours.
void writeUsage(const HostStyle& host);
