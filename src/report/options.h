// The two option flags of a run, read by the report stages.
#pragma once

struct Options {
  bool htmlOutput = false;  // "-h": colours become HTML spans, the report is framed in HTML
  bool listAll = false;     // "-a": complete sequences are listed too
};
