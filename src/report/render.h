// Turns one depth's marked-up report into output: console colours or HTML spans.
#pragma once

#include "report/markers.h"
#include "report/options.h"

class PageDepth;

// Writes the report through the console channel. Without listAll, the lines of complete
// sequences (those carrying MARK_COMPLETE) are left out, and a report that keeps nothing but
// its header writes nothing at all. In HTML mode every marker becomes a span boundary, text
// is HTML-escaped and line breaks inside the report get "<br>" (not on a page, which keeps
// its line ends). Stops between lines when output can't go on (outputStopped()).
//
// On a page, `page` (when given) adds its anchors before the sequence lines and its strips
// after their line ends, and a line of more entries than a browser lays out quickly shows its
// first ones as usual and the rest in a box of its own that scrolls.
void renderDepthReport(const DepthReport& report, const Options& options,
                       const PageDepth* page = nullptr);

// Writes a piece of a line, text and markers as renderDepthReport writes a line's, without a
// line end: a line written piece by piece, as it is found, is never held whole.
// `encoded` is a part of a DepthReport's encoded() that holds whole markers.
void renderLinePiece(std::string_view encoded, const Options& options);

// The HTML that opens the span of a marker's colour, without the end of the span before it.
std::string_view htmlSpanOpening(ColourMarker marker);

// On a page, the entries of a line beyond this many go into a box that scrolls, coloured up
// to colouredMarkers, then as plain text in parts of about partBytes (see render.cpp).
inline constexpr std::size_t flowingMarkers = 100;
inline constexpr std::size_t colouredMarkers = 1000;
inline constexpr std::size_t partBytes = 4096;
