// The SGR sequences of the terminal colours, read as common terminal themes show them.
#include "console/terminal_colours.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "support/contrast.h"

namespace {

// Colours are six hex digits without a "#", as rgbFromHex takes them. The palette index is the SGR
// colour number: 0 to 7 for 30 to 37, 8 to 15 for 90 to 97.
struct Theme {
  const char* name;
  std::array<const char*, 16> palette;  // the sixteen basic colours, normal then bright
  const char* background;
  const char* text;
};

constexpr std::array<const char*, 16> xterm = {
    "000000", "cd0000", "00cd00", "cdcd00", "0000ee", "cd00cd", "00cdcd", "e5e5e5",
    "7f7f7f", "ff0000", "00ff00", "ffff00", "5c5cff", "ff00ff", "00ffff", "ffffff"};
constexpr std::array<const char*, 16> tango = {
    "2e3436", "cc0000", "4e9a06", "c4a000", "3465a4", "75507b", "06989a", "d3d7cf",
    "555753", "ef2929", "8ae234", "fce94f", "729fcf", "ad7fa8", "34e2e2", "eeeeec"};
constexpr std::array<const char*, 16> gnome = {
    "171421", "c01c28", "26a269", "a2734c", "12488b", "a347ba", "2aa1b3", "d0cfcc",
    "5e5c64", "f66151", "33da7a", "e9ad0c", "2a7bde", "c061cb", "33c7de", "ffffff"};
// Most of the bright half holds greys here, so bright green (slot 10) shows as the grey 586e75 and
// bold text may lose its hue where bold is bright.
constexpr std::array<const char*, 16> solarized = {
    "073642", "dc322f", "859900", "b58900", "268bd2", "d33682", "2aa198", "eee8d5",
    "002b36", "cb4b16", "586e75", "657b83", "839496", "6c71c4", "93a1a1", "fdf6e3"};
constexpr std::array<const char*, 16> macTerminal = {
    "000000", "990000", "00a600", "999900", "0000b2", "b200b2", "00a6b2", "bfbfbf",
    "666666", "e50000", "00d900", "e5e500", "0000ff", "e500e5", "00e5e5", "e5e5e5"};
constexpr std::array<const char*, 16> linuxConsole = {
    "000000", "aa0000", "00aa00", "aa5500", "0000aa", "aa00aa", "00aaaa", "aaaaaa",
    "555555", "ff5555", "55ff55", "ffff55", "5555ff", "ff55ff", "55ffff", "ffffff"};

// Most palettes stand here twice, with a light and a dark background, because one set of sequences
// has to be readable on both.
const Theme themes[] = {
    {"xterm", xterm, "ffffff", "000000"},
    {"xterm -rv", xterm, "000000", "ffffff"},
    {"Tango light", tango, "eeeeec", "2e3436"},
    {"Tango dark", tango, "2e3436", "d3d7cf"},
    {"GNOME light", gnome, "ffffff", "171421"},
    {"GNOME dark", gnome, "1e1e1e", "ffffff"},
    {"Solarized light", solarized, "fdf6e3", "657b83"},
    {"Solarized dark", solarized, "002b36", "839496"},
    {"macOS Terminal", macTerminal, "ffffff", "000000"},
    {"Linux console", linuxConsole, "000000", "aaaaaa"},
};

// The colour cube of the 256-colour palette, for indexes 16 to 231 only; higher ones would run
// past `levels`. Index 196 gives 180 after the subtraction, so levels 5, 0, 0: red 255, green 0,
// blue 0. Index 136 gives 3, 2, 0: 175, 135, 0.
Rgb cubeColour(int index) {
  constexpr int levels[] = {0, 95, 135, 175, 215, 255};
  index -= 16;
  return {levels[index / 36], levels[index / 6 % 6], levels[index % 6]};
}

// The colour of text after the SGR sequence, on a terminal of this theme that shows bold
// basic colours in their bright variants or not.
Rgb shownColour(std::string_view sgr, const Theme& theme, bool boldIsBright) {
  sgr.remove_prefix(2);  // ESC [
  sgr.remove_suffix(1);  // m
  std::vector<int> parameters;
  while (!sgr.empty()) {
    // Without a further ";" find gives npos, and the minimum turns that into the rest of the text.
    // "0;1" is read as 0, then 1.
    const std::size_t end = std::min(sgr.find(';'), sgr.size());
    parameters.push_back(std::stoi(std::string(sgr.substr(0, end))));
    sgr.remove_prefix(std::min(end + 1, sgr.size()));
  }
  bool bold = false;
  // -1 stands for the theme's own text colour, which is in force until a parameter picks another.
  int basic = -1;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const int p = parameters[i];
    if (p == 0) {
      bold = false;
      basic = -1;
    } else if (p == 1) {
      bold = true;
    } else if (p >= 30 && p <= 37) {
      basic = p - 30;
    } else if (p >= 90 && p <= 97) {
      basic = p - 90 + 8;
    } else if (p == 38 && i + 2 < parameters.size() && parameters[i + 1] == 5) {
      const int index = parameters[i + 2];
      // Cube colours are the same in every theme and bold does not change them, so nothing after
      // this parameter matters.
      if (index >= 16) return cubeColour(index);
      basic = index;
      // Steps over the 5 and the index; otherwise an index of 1 would be read again as bold.
      i += 2;
    }
  }
  if (basic < 0) return rgbFromHex(theme.text);
  // Only the normal half moves: bold red, slot 1, becomes slot 9, while a colour that is already
  // bright stays.
  if (bold && boldIsBright && basic < 8) basic += 8;
  return rgbFromHex(theme.palette[static_cast<std::size_t>(basic)]);
}

}  // namespace

TEST(TerminalColours, ReadOnLightAndDarkThemes) {
  // Tango's grey backgrounds leave no colour more than 3.3:1 on both of them; the basic
  // colours in bold, yellow and green above all, fall far below this (1.1:1 to 2.2:1).
  constexpr double enough = 2.5;
  // The second member only labels a failure; the sequence comes from the first.
  const std::pair<int, const char*> colours[] = {
      {COLOUR_BRIGHT_WHITE, "present numbers"}, {COLOUR_LIGHT_GREY, "plain text"},
      {COLOUR_BRIGHT_RED, "missing numbers"},   {COLOUR_BRIGHT_GREEN, "complete counts"},
      {COLOUR_YELLOW, "incomplete counts"},     {COLOUR_BRIGHT_MAGENTA, "empty files"},
  };
  for (const Theme& theme : themes) {
    // Terminals differ in how they show bold, so both ways must pass: ten themes, two ways and six
    // colours make 120 checks.
    for (const bool boldIsBright : {false, true}) {
      for (const auto& [colour, role] : colours) {
        SCOPED_TRACE(std::string(theme.name) + (boldIsBright ? ", bold is bright: " : ": ") + role);
        const Rgb shown = shownColour(sgrFor(colour), theme, boldIsBright);
        // EXPECT rather than ASSERT, so one run lists every pair that is too faint.
        EXPECT_GE(contrastRatio(shown, rgbFromHex(theme.background)), enough);
      }
    }
  }
}
