// Paths as the UTF-16 file API takes them on Windows, at any length.
#pragma once

#include <string>
#include <string_view>

// The tool's UTF-8 as UTF-16.
std::wstring wideFromUtf8(std::string_view text);

// The path in the form the UTF-16 functions take at any length, past MAX_PATH: made absolute,
// with "." and ".." resolved and "/" read as "\" as every path is read, then written as
// \\?\C:\... or \\?\UNC\server\share\..., which the system takes as it is. A path already in
// such a form stays as it was.
std::wstring systemPath(std::string_view path);
