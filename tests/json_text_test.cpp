/*
 * Checks the two ways a text gets into JSON output: as an escaped string, and as a named field
 * that also carries the raw bytes in base64 when the text isn't UTF-8. Each row starts from an
 * empty string, so the comparison covers everything written.
 */
#include "report/json_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(JsonText, EscapesWhatJsonMustAndKeepsTheRest) {
  struct Case {
    // A std::string rather than a C string, so that a row can hold a zero byte by giving its
    // length.
    std::string text;
    const char* json;
    // False in exactly the rows whose JSON holds U+FFFD: a text counts as UTF-8 when nothing in it
    // has to be replaced.
    bool utf8;
  };
  const Case cases[] = {
      {"IMG_", "\"IMG_\"", true},
      {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\"", true},
      {"a\tb\nc\rd\be\ff", "\"a\\tb\\nc\\rd\\be\\ff\"", true},
      {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\"", true},
      {"\xc2\x85\xc2\x9f\xc2\xa0", "\"\\u0085\\u009f\xc2\xa0\"", true},  // C1 controls, then NBSP
      {"\xc3\xbc\xe2\x82\xac\xf0\x9f\x8e\x9e", "\"\xc3\xbc\xe2\x82\xac\xf0\x9f\x8e\x9e\"", true},
      // Bytes that aren't UTF-8 become U+FFFD, one each.
      {"bad\xff", "\"bad\xef\xbf\xbd\"", false},
      {"\xc3", "\"\xef\xbf\xbd\"", false},                                  // cut short
      {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\"", false},                  // an overlong "/"
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", false},  // a surrogate
      {"\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", false},
      {"\xe9t\xe9", "\"\xef\xbf\xbdt\xef\xbf\xbd\"", false},  // Latin-1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string json;
    appendJsonString(json, c.text);
    EXPECT_EQ(json, c.json);
    EXPECT_EQ(isUtf8Text(c.text), c.utf8);
  }
}

TEST(JsonText, CarriesTheBytesOfANameThatIsNotUtf8) {
  struct Case {
    std::string text;
    const char* field;
  };
  // The extra field appears only when a byte was replaced. One byte over a group of three pads
  // with "==" (ff gives /w==), two bytes over with "=" (a e9 gives Yek=).
  const Case cases[] = {
      {"plain", "\"before\":\"plain\""},
      {"", "\"before\":\"\""},
      {"\xff", "\"before\":\"\xef\xbf\xbd\",\"before_bytes\":\"/w==\""},
      {"a\xe9", "\"before\":\"a\xef\xbf\xbd\",\"before_bytes\":\"Yek=\""},
      {"bad\xff_", "\"before\":\"bad\xef\xbf\xbd_\",\"before_bytes\":\"YmFk/18=\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::string json;
    appendJsonName(json, "before", c.text);
    EXPECT_EQ(json, c.field);
  }
  std::string base64;
  // Six bytes are two whole groups, so there is no padding.
  appendBase64(base64, "Man is");
  EXPECT_EQ(base64, "TWFuIGlz");
}
