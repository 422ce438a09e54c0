// The frame of a complete HTML page around the report, for "-h" on POSIX and "--html-page":
// a document that a browser shows as the terminal shows the report.
#pragma once

#include <string_view>

// Writes everything before the report: the doctype, the head with its title and style, and
// the opening of the body. The title is outside text (escaped here).
void writePageStart(std::string_view title);

// Writes everything after the report.
void writePageEnd();
