// The tool's own logic from the command line to the exit code.
#pragma once

#include <span>
#include <string_view>

#include "app/command_line.h"
#include "app/request.h"

// Exit codes.
inline constexpr int EXIT_DONE = 0;               // all reported, or stopped by a key
inline constexpr int EXIT_USAGE = 1;              // a bad command line, or nothing to check
inline constexpr int EXIT_NOTHING_TO_REPORT = 2;  // no folder, no file, or no sequence
inline constexpr int EXIT_GAPS = 3;               // --check: a series misses a number
inline constexpr int EXIT_FAILED = 4;             // a read, a write or memory failed
// An answer or --check stopped (a key, a reader that went away) before a gap was seen: the
// shell's code of an interrupt.
inline constexpr int EXIT_STOPPED = 130;

// Runs what the request asks and returns the exit code: with several paths, the highest code
// any of them gave. Writes only through the console channel. A run that runs out of memory
// ends with a message and EXIT_FAILED.
int runTool(const Request& request, const HostStyle& host);

// Runs the tool on a command tail read by the Windows grammar (trimmed of spaces and in the
// names' byte encoding).
int runTool(std::string_view argumentText, const HostStyle& host);

// Runs the tool on the arguments after the program's name, read by the POSIX grammar.
int runTool(std::span<char* const> arguments, const HostStyle& host);
