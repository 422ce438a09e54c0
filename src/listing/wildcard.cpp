#include "listing/wildcard.h"

#include "console/utf8_text.h"

namespace {

// The length of the character that starts at `position`: its UTF-8 sequence, or one byte where
// the text is not UTF-8.
std::size_t characterLength(std::string_view text, std::size_t position, bool utf8) {
  return utf8 ? utf8SequenceLength(text, position) : 1;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct SameByte {
  bool operator()(char a, char b) const { return a == b; }
};

struct SameIgnoringCase {
  bool operator()(char a, char b) const { return asciiLower(a) == asciiLower(b); }
};

template <class Same>
bool matches(std::string_view name, std::string_view pattern, Same same) {
  if (pattern == "*") return true;
  // In UTF-8 every step below starts at a character boundary, which the single backtrack to
  // the last "*" relies on. A name or pattern that is not UTF-8 (a Latin-1 name, say) is taken
  // byte by byte, each byte one character.
  const bool utf8 = isWellFormedUtf8(name) && isWellFormedUtf8(pattern);
  std::size_t n = 0;
  std::size_t p = 0;
  // Where the last "*" was, and how far into the name it reaches so far: on a mismatch the
  // star takes one more character and the rest of the pattern is tried again.
  std::size_t starPattern = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = p++;
      starName = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      n += characterLength(name, n, utf8);
      ++p;
    } else if (p < pattern.size() && same(pattern[p], name[n])) {
      ++n;
      ++p;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern + 1;
      starName += characterLength(name, starName, utf8);
      n = starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool matchesWildcard(std::string_view name, std::string_view pattern) {
  return matches(name, pattern, SameByte{});
}

bool matchesWindowsWildcard(std::string_view name, std::string_view pattern) {
  if (matches(name, pattern, SameIgnoringCase{})) return true;
  return pattern.ends_with(".*") &&
         matches(name, pattern.substr(0, pattern.size() - 2), SameIgnoringCase{});
}

bool matchesWildcard(std::string_view name, std::string_view pattern, WildcardRule rule) {
  return rule == WildcardRule::windows ? matchesWindowsWildcard(name, pattern)
                                       : matchesWildcard(name, pattern);
}
