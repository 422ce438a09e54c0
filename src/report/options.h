// The option flags of a run that the report stages read.
#pragma once

struct Options {
  bool htmlOutput = false;  // "-h": colours become HTML spans, the report is framed in HTML
  bool listAll = false;     // "-a": complete sequences are listed too
  // The HTML is a complete page (POSIX "-h", and "--html-page"): lines end without "<br>"
  // (the page keeps its line ends), and the page's frame is written around the report.
  bool htmlPage = false;
  // The sequence lines alone, each standing on its own with its path: no totals line, no
  // depth headers, no empty lines between depths (the report of a folder tree).
  bool linesOnly = false;
};
