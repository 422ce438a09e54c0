// Text from outside the tool (folder and file names) on its way into HTML output.
#pragma once

#include <string>
#include <string_view>

// The text with "&", "<" and ">" written as "&amp;", "&lt;" and "&gt;".
std::string htmlEscaped(std::string_view text);

// Appends htmlEscaped(text) to `out`.
void appendHtmlEscaped(std::string& out, std::string_view text);

// Writes text that comes from outside the tool: escaped in HTML mode, unchanged otherwise.
void writeOutsideText(std::string_view text, bool htmlOutput);
