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

// The colours of the frame strips: present numbers, missing ones, and the shades of a column
// that misses some of its numbers (the smallest share first).
struct StripColours {
  std::string_view present;
  std::string_view missing;
  std::span<const std::string_view> shades;
};
StripColours stripColours();

class PageSummary;
class SeriesPageSummary;

// Writes everything before the report: the doctype, the head with its title and style, the
// opening of the body and a link to the summary at its end. The title is outside text
// (escaped here).
void writePageStart(std::string_view title);

// Writes everything after the report: the summary and the end of the page.
void writePageEnd(const PageSummary& summary);
void writePageEnd(const SeriesPageSummary& summary);
