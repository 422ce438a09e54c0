// File-name patterns as the POSIX listing reads them.
#pragma once

#include <string_view>

// "*" matches any run of characters, "?" exactly one character, every other byte itself; case
// counts. A character is a whole UTF-8 sequence, or a single byte when the name or the
// pattern is not UTF-8.
bool matchesWildcard(std::string_view name, std::string_view pattern);
