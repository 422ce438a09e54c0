#include "analysis/prefix_fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(PrefixFold, CommonLengthIsTheLongestBeginningTakenForEqual) {
  struct Case {
    std::string a;
    std::string b;
    PrefixFolding folding;
    std::size_t common;
  };
  const Case cases[] = {
      {"img_01x", "IMG_02x", PrefixFolding::codePage437, 5},
      {"abc", "abcdef", PrefixFolding::codePage437, 3},
      {"", "abc", PrefixFolding::utf8, 0},
      {"\x81x1", "\x9aX1", PrefixFolding::codePage437, 3},
      {"\x81x1", "\x9aX1", PrefixFolding::utf8, 0},
      // The second byte of a letter after C3 folds, the lead byte itself must match.
      {"a\xc3\xbc" "1", "A\xc3\x9c" "2", PrefixFolding::utf8, 3},
      {"\xc3\xbc", "\xc4\x9c", PrefixFolding::utf8, 0},
      {"x\xbc", "x\x9c", PrefixFolding::utf8, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(foldedCommonLength(c.a, c.b, c.folding), c.common);
    EXPECT_EQ(foldedCommonLength(c.b, c.a, c.folding), c.common);
    // Every beginning up to that length is equal under prefixesEqual, and none longer.
    const std::size_t shorter = std::min(c.a.size(), c.b.size());
    for (std::size_t n = 0; n <= shorter; ++n) {
      EXPECT_EQ(prefixesEqual(c.a.substr(0, n), c.b.substr(0, n), c.folding), n <= c.common) << n;
    }
  }
}

TEST(PrefixFold, EqualAfterUpperCasingTheTableLetters) {
  struct Case {
    const char* a;
    const char* b;
    PrefixFolding folding;
    bool equal;
  };
  // "[_" and "{\x7f" differ only by bit 0x20, as ASCII letter cases do, so clearing that bit
  // without a letter check would wrongly match them. The bytes 81 and 9A are ü and Ü in code page
  // 437, but after C3 in UTF-8 they end Á and Ú.
  const Case cases[] = {
      {"img", "IMG", PrefixFolding::codePage437, true},
      {"img", "imgs", PrefixFolding::codePage437, false},
      {"\x81\x82\x84\x86\x87\x94\xa4", "\x9a\x90\x8e\x8f\x80\x99\xa5", PrefixFolding::codePage437, true},
      {"\xe9t\xe9", "\xc9T\xc9", PrefixFolding::codePage437, false},  // 1252's é is not in the table
      {"[_", "{\x7f", PrefixFolding::codePage437, false},
      {"img", "IMG", PrefixFolding::utf8, true},
      {"\xc3\xbc\xc3\xa9\xc3\xa4\xc3\xa5\xc3\xa7\xc3\xb6\xc3\xb1",
       "\xc3\x9c\xc3\x89\xc3\x84\xc3\x85\xc3\x87\xc3\x96\xc3\x91", PrefixFolding::utf8, true},
      {"\xc3\x81r", "\xc3\x9ar", PrefixFolding::utf8, false},  // Ár and Úr stay apart
      {"\x81", "\x9a", PrefixFolding::utf8, false},             // bytes alone are not letters
      {"\xc4\xbc", "\xc4\x9c", PrefixFolding::utf8, false},     // only after the lead byte C3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(prefixesEqual(c.a, c.b, c.folding), c.equal);
    EXPECT_EQ(prefixesEqual(c.b, c.a, c.folding), c.equal);
  }
}
