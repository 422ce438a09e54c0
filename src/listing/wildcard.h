// File-name patterns as the POSIX listing reads them.
#pragma once

#include <string_view>

// "*" matches any run of bytes, "?" exactly one character (a whole UTF-8 sequence), every
// other byte itself; case counts.
bool matchesWildcard(std::string_view name, std::string_view pattern);
