// From the command line to what the run is asked to do: the two grammars (a Windows command
// tail, POSIX arguments), the search path of a path and its folder part, and the conventions
// of the host they depend on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "analysis/prefix_fold.h"
#include "app/request.h"
#include "listing/path_list.h"
#include "report/options.h"

// What differs between a Windows and a POSIX build of the same tool.
struct HostStyle {
  char separator;                     // between folders: '\\' or '/'
  std::string_view everyFilePattern;  // appended to a folder: "*.*" or "*"
  std::string_view programName;       // in messages and the help
  std::string_view usageCommand;      // usage line 2, after its indent
  std::string_view usageExample;      // usage line 7, the command inside the quotes
  PrefixFolding folding;              // how sequence prefixes ignore case
  bool masksControlBytes;             // whether shown paths get "?" for control bytes
  // POSIX conventions: messages and the usage text go to standard error, with the program's
  // name in front of messages; "-h" writes a complete page; files named on the command line
  // are checked as the names of their folder.
  bool messagesOnStandardError;
  bool htmlIsPage;
  bool takesFileArguments;
  PathRules lists;  // how the paths of a list (--from) read
};

extern const HostStyle windowsHost;
extern const HostStyle posixHost;

// A search path and its folder part.
struct Invocation {
  Options options;
  std::string searchPath;  // a folder, a separator and a file-name pattern
  std::string folderPart;  // the search path up to and including its last separator
};

// The search path of a path that names a folder (or a folder and a pattern), by the pattern
// test: a last part that holds "?", "*" or "." is a pattern, anything else a folder, to which
// the every-file pattern is added. `isFolder` takes a last part without "?" and "*" that
// names an existing folder for a folder, dot or no dot.
Invocation searchPathFor(std::string_view path, const HostStyle& host, bool isFolder = false);

// The Windows grammar: the options at the front of the command tail (already trimmed of
// spaces), then the path. "-h " and "-a " are taken by the two passes of the option scan;
// long options ("--json", "--color=never", "--color never") and the other short ones ("-r",
// "-j 4", "-V"), one at a time, may stand before and between them, each followed by spaces.
// Whatever else remains is the one path, stripped of spaces, tabs, line ends and quotes at
// both ends.
Request readCommandTail(std::string_view argumentText, const HostStyle& host);

// The POSIX grammar: arguments that start with "-", anywhere before "--", are options (short
// ones may be combined, "-ah"; a long one takes its value after "=" or as the next argument);
// "--" ends them, and every other argument is a path.
Request readArgumentList(const std::vector<std::string>& arguments);

// readCommandTail and searchPathFor together, without asking the file system: what the tail
// rules make of a command tail.
Invocation readArguments(std::string_view argumentText, const HostStyle& host);

// The text with the spaces (U+0020 only) at both ends removed.
std::string_view trimSpaces(std::string_view text);
std::u16string_view trimSpaces(std::u16string_view text);

// The text after the program's name on a Windows command line, by the rules Windows
// programs read their name with. A quote that is never closed makes the whole line the name.
std::u16string_view commandTail(std::u16string_view commandLine);

// Writes the usage text in its colours.
void writeUsage(const HostStyle& host);

// Writes the help text of --help: what the tool does, its options, patterns, how to read a
// line, the exit codes.
void writeHelp(const HostStyle& host);

// The version line of --version.
std::string versionLine(const HostStyle& host);
