#include "console/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

#include "listing/listing.h"
#include "listing/wildcard.h"
#include "report/json_text.h"

// One test of UTF-8 for every use: a text that only looks like UTF-8 (an overlong form, a
// surrogate half, a code past U+10FFFF) is bytes, whose C1 bytes are masked, whose bytes a "?"
// takes one at a time, and whose JSON carries them in "_bytes".
TEST(Utf8Text, IsOneStrictTestForMaskingWildcardsAndJson) {
  struct Case {
    std::string text;
    bool wellFormed;
    std::string masked;
  };
  const Case cases[] = {
      {"plain", true, "plain"},
      {"\xc3\xbc", true, "\xc3\xbc"},
      {"\xf4\x8f\xbf\xbf", true, "\xf4\x8f\xbf\xbf"},  // U+10FFFF, the last code
      {"\xc2\x9b", true, "?"},                         // the UTF-8 form of CSI
      {"\xc0\x9b", false, "\xc0?"},                    // an overlong CSI
      {"\xc1\xbf", false, "\xc1\xbf"},
      {"\xe0\x80\x9b", false, "\xe0??"},
      {"\xf0\x80\x80\x9b", false, "\xf0???"},
      {"\xed\xa0\x80", false, "\xed\xa0?"},    // a surrogate half
      {"\xf4\x90\x80\x80", false, "\xf4???"},  // past U+10FFFF
      {"\xf5\x80\x80\x80", false, "\xf5???"},
      {"\xf7\xbf\xbf\xbf", false, "\xf7\xbf\xbf\xbf"},
      {"\xc3", false, "\xc3"},  // cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(isWellFormedUtf8(c.text), c.wellFormed);
    EXPECT_EQ(isUtf8Text(c.text), c.wellFormed);
    std::string json;
    appendJsonName(json, "before", c.text);
    EXPECT_EQ(json.find("_bytes") == std::string::npos, c.wellFormed) << json;
    EXPECT_EQ(maskControlBytes(c.text), c.masked);
    EXPECT_EQ(hasControlBytes(c.text), c.masked != c.text);
    // "?" takes one character: a whole sequence where the text is UTF-8, else one byte.
    const std::string anyCharacters(c.wellFormed ? 1 : c.text.size(), '?');
    EXPECT_EQ(matchesWildcard(c.text, anyCharacters), c.text != "plain");
  }
}
