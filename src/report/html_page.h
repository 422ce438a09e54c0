// The frame of a complete HTML page around the report, for "-h" on POSIX and "--html-page":
// a document that a browser shows as the terminal shows the report.
#pragma once

#include <span>
#include <string_view>

// How the page shows the spans of the report: the style attribute the report gives a span
// (its colour marker's), and the colour the page's style sheet shows its text in.
struct PageColour {
  std::string_view spanStyle;
  std::string_view colour;  // "#rrggbb"
};

inline constexpr std::string_view PAGE_BACKGROUND = "#ffffff";
inline constexpr std::string_view PAGE_TEXT = "#000000";

std::span<const PageColour> pageColours();

// Writes everything before the report: the doctype, the head with its title and style, and
// the opening of the body. The title is outside text (escaped here).
void writePageStart(std::string_view title);

// Writes everything after the report.
void writePageEnd();
