// How the console colours of the tool look on an ANSI terminal: one SGR sequence each.
// Platform-free, so that the table can be tested anywhere.
#pragma once

#include <string_view>

// Resets the terminal to its own colours and weight.
inline constexpr std::string_view SGR_RESET = "\x1b[0m";

// The SGR sequence that shows text in the console colour `foreground` (one of the COLOUR_
// constants); SGR_RESET for light grey, which stands for the terminal's own colours.
std::string_view sgrFor(int foreground);
