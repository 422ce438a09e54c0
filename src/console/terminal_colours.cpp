#include "console/terminal_colours.h"

#include "console/console.h"

std::string_view sgrFor(int foreground) {
  // Present numbers are the terminal's own text colour in bold, and plain text its own colour:
  // both read on any theme, since a theme's text colour is made to read on its background.
  //
  // The three colours come from the 256-colour cube, which every terminal emulator defines
  // alike, and not from the sixteen basic colours, which each theme redefines and which many
  // terminals swap for their bright variants in bold text. Bold yellow (1;33) has about 1.1:1
  // contrast on a white xterm, where bold shows bright yellow; plain yellow 1.7:1; green 1.4
  // to 2.2:1. No basic colour reads on white and black in every common palette, while a
  // fixed colour of middle lightness does. Contrast (WCAG) of the chosen ones, worst case in
  // brackets, over xterm (white, and -rv), GNOME, Tango (light, dark), Solarized (light,
  // dark), macOS Terminal and the Linux console:
  //   red    196 #ff0000: 4.0 on white, 5.3 on black (3.2, Tango dark #2e3436)
  //   green   28 #008700: 4.7 on white, 4.5 on black (2.7, Tango dark)
  //   yellow 136 #af8700: 3.3 on white, 6.3 on black (2.9, Tango light #eeeeec)
  //   magenta 165 #d700ff: 3.9 on white, 5.3 on black (3.2, Tango dark)
  // Tango's two grey backgrounds leave no colour more than 3.3:1 on both. The Linux console
  // folds these codes to its own bright red, green and bright yellow.
  switch (foreground) {
    case COLOUR_BRIGHT_WHITE: return "\x1b[0;1m";
    case COLOUR_BRIGHT_RED: return "\x1b[0;1;38;5;196m";
    case COLOUR_BRIGHT_GREEN: return "\x1b[0;1;38;5;28m";
    case COLOUR_YELLOW: return "\x1b[0;1;38;5;136m";
    case COLOUR_BRIGHT_MAGENTA: return "\x1b[0;1;38;5;165m";
    default: return SGR_RESET;
  }
}
