#include "listing/wildcard.h"

#include <gtest/gtest.h>

TEST(Wildcard, MatchesStarsQuestionMarksAndBytes) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"anything", "*", true},
      {"mypic01_a.jpg", "mypic??_*.jpg", true},
      {"mypic1_a.jpg", "mypic??_*.jpg", false},
      {"mypic01_.jpg", "mypic??_*.jpg", true},
      {"IMG1.JPG", "*.jpg", false},  // case counts
      {"a.jpg.png", "*.jpg", false},
      {"a.jpg.jpg", "*.jpg", true},
      {"caf\xc3\xa9" "1.jpg", "caf?1.jpg", true},  // one character of two bytes
      {"caf\xc3\xa9" "1.jpg", "caf??1.jpg", false},
      {"\xe2\x82\xac" "5", "?5", true},
      {"abc", "a*b*c*", true},
      {"abcbd", "a*bd", true},
      {"", "*", true},
      {"", "?", false},
      {"abc", "", false},
      // Not UTF-8 (Latin-1 "\xc9\xa9t\xe9"): every byte is one character, also where two
      // bytes would pass for a UTF-8 sequence.
      {"\xc9\xa9t\xe9", "????", true},
      {"\xc9\xa9t\xe9", "???", false},
      {"\xc3\xc3\xc3\xa9g", "*\xc3*\xa9g", true},  // the second star must reach into a pair
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.matches);
  }
}

TEST(Wildcard, MatchesAsTheWindowsSearchDoesUnderItsRule) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"IMG1.JPG", "*.jpg", true},  // case is ignored
      {"img1.jpg", "IMG?.JPG", true},
      {"readme", "*.*", true},  // ".*" at the end also matches without a dot
      {"IMG_1", "img_*.*", true},
      {"a.b", "a.b.*", true},
      {"IMG_1", "img_*.jpg", false},
      {"\xc3\xa9" "1", "\xc3\x89" "1", false},  // only A to Z have their small forms
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
    EXPECT_EQ(matchesWildcard(c.name, c.pattern, WildcardRule::windows), c.matches);
    EXPECT_EQ(matchesWildcard(c.name, c.pattern, WildcardRule::posix),
              matchesWildcard(c.name, c.pattern));
  }
}
