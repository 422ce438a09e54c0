// File-name patterns: "*" and "?" as a folder's pattern reads them.
#pragma once

#include <string_view>

// "*" matches any run of characters, "?" exactly one character, every other byte itself; case
// counts. A character is a whole UTF-8 sequence, or a single byte when the name or the
// pattern is not UTF-8. The POSIX listing's rule.
bool matchesWildcard(std::string_view name, std::string_view pattern);

// Which platform's pattern rule a list of names (--from) is filtered by.
enum class WildcardRule {
  posix,    // matchesWildcard
  windows,  // as the Windows listing matches: see matchesWindowsWildcard
};

// As matchesWildcard, except that the letters A to Z match their small forms, and that a
// pattern ending with ".*" also matches what it matches without them ("*.*" every name,
// "IMG_*.*" also "IMG_1"), as the Windows directory search does.
bool matchesWindowsWildcard(std::string_view name, std::string_view pattern);

bool matchesWildcard(std::string_view name, std::string_view pattern, WildcardRule rule);
