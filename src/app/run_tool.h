// The tool's own logic from the command tail to the exit code.
#pragma once

#include <string_view>

#include "app/command_line.h"

// Exit codes.
inline constexpr int EXIT_DONE = 0;             // all depths reported, or stopped by a key
inline constexpr int EXIT_USAGE = 1;            // no argument: the usage text was written
inline constexpr int EXIT_NOTHING_TO_REPORT = 2;  // no folder, no file, or no sequence

// Runs the tool on the command tail, already trimmed of spaces and in the names' byte
// encoding, and returns the exit code. Writes only through the console channel.
int runTool(std::string_view argumentText, const HostStyle& host);
