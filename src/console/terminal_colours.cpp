#include "console/terminal_colours.h"

#include "console/console.h"

std::string_view sgrFor(int foreground) {
  // The terminal's own colours stand for light grey, and bold for the bright variants, so
  // that the text stays readable on light and on dark themes: a fixed white would vanish on
  // a light background.
  switch (foreground) {
    case COLOUR_BRIGHT_WHITE: return "\x1b[0;1m";
    case COLOUR_BRIGHT_RED: return "\x1b[0;1;31m";
    case COLOUR_BRIGHT_GREEN: return "\x1b[0;1;32m";
    case COLOUR_YELLOW: return "\x1b[0;1;33m";
    default: return SGR_RESET;
  }
}
