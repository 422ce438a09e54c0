/*
 * Checks the conversions between UTF-16 and UTF-8 in both directions. UTF-16 text must survive the
 * round trip even with unpaired halves, while bytes that no UTF-16 text gives are replaced, which
 * can't be undone, so the second table is checked one way only.
 */
#include "console/wide_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(WideText, ConvertsEveryUtf16TextAndBack) {
  struct Case {
    const char* what;
    std::u16string utf16;
    std::string utf8;
  };
  // A lone half is written as three bytes like any other unit, 0xD800 as ED A0 80, which strict
  // UTF-8 forbids.
  const Case cases[] = {
      {"ASCII", u"img01.jpg", "img01.jpg"},
      {"two, three and four bytes", u"\u00e9\u5199\U0001F600", "\xc3\xa9\xe5\x86\x99\xf0\x9f\x98\x80"},
      {"the ends of each length", u"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF",
       "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
      {"a lone high half", std::u16string{0xD800, u'a'}, "\xed\xa0\x80" "a"},
      {"a lone low half", std::u16string{u'a', 0xDFFF}, "a\xed\xbf\xbf"},
      {"halves in the wrong order", std::u16string{0xDC00, 0xD800}, "\xed\xb0\x80\xed\xa0\x80"},
      {"nothing", u"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8FromUtf16(c.utf16), c.utf8);
    EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16);
  }
}

// Text that no UTF-16 text gives: each byte that starts no character is U+FFFD.
TEST(WideText, ReplacesBytesThatAreNoUtf8) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  };
  // Marks count bytes, not broken characters: E5 86 gives two. After C3 the A is kept, as only the
  // lead byte is replaced.
  const Case cases[] = {
      {"a byte that starts nothing", "a\xff" "b\x80", u"a\ufffd" "b\ufffd"},
      {"a character cut short", "\xe5\x86", u"\ufffd\ufffd"},
      {"an overlong form", "\xc0\xaf\xe0\x80\xaf", u"\ufffd\ufffd\ufffd\ufffd\ufffd"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
      {"a lead byte before ASCII", "\xc3" "A", u"\ufffd" "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf16FromUtf8(c.utf8), c.utf16);
  }
}
