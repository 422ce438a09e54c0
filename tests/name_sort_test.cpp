#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/name_sort.h"
#include "support/code_page_1252.h"

namespace {

constexpr PrefixFolding foldings[] = {PrefixFolding::codePage437, PrefixFolding::utf8};

std::vector<std::string> sortedByNameOrder(const std::vector<std::string>& names,
                                           PrefixFolding folding) {
  NameList list;
  for (const std::string& name : names) list.add(name);
  std::vector<std::string> sorted;
  for (std::uint32_t index : nameOrder(list, folding)) sorted.emplace_back(list[index]);
  return sorted;
}

std::vector<std::string> sortedByComparison(std::vector<std::string> names,
                                            PrefixFolding folding) {
  std::sort(names.begin(), names.end(), [folding](const std::string& a, const std::string& b) {
    return nameOrderLess(a, b, folding);
  });
  return names;
}

}  // namespace

TEST(NameSort, AgreesWithTheNameOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"nothing", {}},
      {"case-only twins", {"img1.JPG", "IMG1.jpg", "img1.jpg", "Img1.jpg"}},
      {"a name that begins another, inside and at the end of eight and sixteen bytes",
       {"abcdefgh", "abc", "abcdefghi", "ABCDEFGH", "abcdefgh1", "", "abcdefghabcdefgh", "ab",
        "abcdefghabcdefg", "abcdefghabcdefghA", "ABCDEFGHABCDEFGH", "abcdefghabcdefgh\xff"}},
      {"a name that begins another, inside and at the end of eleven and twenty-two bytes",
       {"abcdefghijk", "abcdefghij", "abcdefghijkl", "ABCDEFGHIJK", "abcdefghijk1", "abcdefghijk\0",
        "abcdefghijkabcdefghijk", "abcdefghijkabcdefghij", "abcdefghijkabcdefghijkA",
        "ABCDEFGHIJKABCDEFGHIJK"}},
      {"bytes between and around the letters", {"x_1", "xa1", "x.1", "x51", "x[1", "x{1", "x`1", "xZ1"}},
      {"high bytes and a zero byte",
       {std::string("a\xff"), std::string("a\x80"), std::string("a\0", 2), "a", std::string("a\0b", 3)}},
      {"folded letters of both encodings, also across the eight-byte boundary",
       {"\xc3\x9c" "bung2", "\xc3\xbc" "bung1", "\x81" "bung3", "\x9a" "bung4", "abcdefg\xc3\xbc" "1",
        "abcdefg\xc3\x9c" "2", "abcdefg\xc3\xbd" "3"}},
      {"long shared beginnings",
       {"render_final_v2_shot_0000010.exr", "render_final_v2_shot_0000002.exr",
        "RENDER_final_v2_shot_0000002.exr", "render_final_v2_shot_000001.exr"}},
  };
  for (const PrefixFolding folding : foldings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(sortedByNameOrder(c.names, folding), sortedByComparison(c.names, folding));
    }
  }
}

// Many names from a few bytes that stress the folding, the lengths and the shared
// beginnings at once.
TEST(NameSort, AgreesWithTheNameOrderOnManyNames) {
  // The neighbours of a and z, and bytes 128 and above whose low seven bits are letters.
  // Then the bytes of the folded letters of both encodings.
  const std::string alphabet = std::string("aAzZ_0`{@[", 10) + "\xff\xe1\xfa\xc1" +
                               std::string(1, '\0') + "\xc3\xbc\x9c\x81\x9a";
  std::uint64_t state = 12345;
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    std::string name = (state >> 60) % 2 == 0 ? "shot_0000" : "";
    const std::size_t length = (state >> 33) % 21;
    for (std::size_t j = 0; j < length; ++j) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      name.push_back(alphabet[(state >> 40) % alphabet.size()]);
    }
    names.push_back(name);
  }
  for (const PrefixFolding folding : foldings) {
    EXPECT_EQ(sortedByNameOrder(names, folding), sortedByComparison(names, folding));
  }
}

// A list large enough to be sorted on several threads: series whose names share short and
// long beginnings, in both cases, with repeated numbers, among names of few bytes and a few
// names that begin with rare bytes.
TEST(NameSort, AgreesWithTheNameOrderOnAListSortedOnThreads) {
  const char* const prefixes[] = {"shot_", "SHOT_", "Shot_", "s", "render_final_v2_shot_",
                                  "RENDER_final_v2_shot_", "render_final_v2_take_", ""};
  const std::string alphabet = std::string("aAzZ_0\xc3\xbc\x9c", 9);
  const std::string rareBytes = "!#+-=@[]{}~\x7f\x80\xfe";
  std::uint64_t state = 99;
  const auto random = [&state](std::uint64_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % below;
  };
  std::vector<std::string> names;
  for (int i = 0; i < 300000; ++i) {
    std::string name = prefixes[random(std::size(prefixes))];
    if (random(1000) == 0) name = rareBytes.substr(random(rareBytes.size()), 1);
    if (random(4) == 0) {
      for (std::uint64_t j = random(12); j > 0; --j) name.push_back(alphabet[random(alphabet.size())]);
    } else {
      name += std::to_string(1000000 + random(200000)) + (random(2) == 0 ? ".exr" : ".EXR");
    }
    names.push_back(name);
  }
  for (const PrefixFolding folding : foldings) {
    EXPECT_EQ(sortedByNameOrder(names, folding), sortedByComparison(names, folding));
  }
}

// Lists large enough to be sorted on threads, in the shapes that decide how the sort first
// splits them: a large series among a few others (the ranges a sample of names gives), the
// same in order (a sorted listing), and names that all share a beginning longer than the
// packed chunk, or half of them do (no ranges, or one range larger than a thread's share).
TEST(NameSort, AgreesWithTheNameOrderOnTheShapesOfLargeLists) {
  std::uint64_t state = 7;
  const auto random = [&state](std::uint64_t below) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % below;
  };
  const auto shuffled = [&random](std::vector<std::string> names) {
    for (std::size_t i = names.size(); i > 1; --i) std::swap(names[i - 1], names[random(i)]);
    return names;
  };
  std::vector<std::string> folder;
  for (int i = 1; i <= 150000; ++i) folder.push_back("shot_" + std::to_string(1000000 + i) + ".exr");
  for (int i = 1; i <= 40000; ++i) {
    folder.push_back("take_" + std::to_string(i % 20) + "_frame_" + std::to_string(i) + ".exr");
  }
  for (const char* small : {"scan_", "Sheet_", "sketch_", "cover_", "s", "t"}) {
    for (int i = 1; i <= 50; ++i) folder.push_back(small + std::to_string(i) + ".jpg");
  }
  std::vector<std::string> sharedBeginning;
  std::vector<std::string> halfShared;
  for (int i = 0; i < 100000; ++i) {
    const std::string number = std::to_string(random(1000000));
    sharedBeginning.push_back((i % 2 == 0 ? "render_final_v2_shot_" : "RENDER_final_v2_shot_") +
                              number + ".exr");
    halfShared.push_back(i % 2 == 0 ? "render_final_v2_shot_" + number
                                    : number + "_" + std::to_string(i) + ".tif");
  }
  struct Case {
    const char* what;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"a large series among others, as a folder lists them", shuffled(folder)},
      {"the same in order", sortedByComparison(folder, PrefixFolding::codePage437)},
      {"a shared beginning longer than the chunk", shuffled(sharedBeginning)},
      {"half the names with a shared beginning", shuffled(halfShared)},
  };
  for (const PrefixFolding folding : foldings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(sortedByNameOrder(c.names, folding), sortedByComparison(c.names, folding));
    }
  }
}

namespace {

// Keeps a code page order for the life of a test.
class CodePageOrder {
 public:
  explicit CodePageOrder(const CodePageCharacters& characters) { useCodePageOrder(characters); }
  ~CodePageOrder() { useCodePageOrder({}); }
  CodePageOrder(const CodePageOrder&) = delete;
  CodePageOrder& operator=(const CodePageOrder&) = delete;
};

}  // namespace

// UTF-8 names in the order of their code page 1252 bytes: the characters of 128 to 159 (whose
// codes lie above U+0100) before those of 160 to 255, every character of the code page before
// those it lacks; é as É, as in the sequence prefixes. Also where a character crosses the
// points where the sort's packing of bytes ends (eight, eleven and sixteen bytes).
TEST(NameSort, KeepsTheOrderOfACodePage) {
  const CodePageOrder order(codePage1252());
  const std::vector<std::string> ordered = {
      "abcdefghijklmno\u2013" "1",
      "abcdefghijklmno\u00b1" "1",
      "abcdefghij\u2013" "1",
      "abcdefghij\u00b1" "1",
      "abcdefg\u20ac" "1",
      "abcdefg\u00b1" "1",
      "x1",
      "x\u20ac" "1",  // € 128
      "x\u0192" "1",  // ƒ 131
      "x\u0160" "1",  // Š 138
      "x\u00b1" "1",  // ± 177
      "x\u00c9" "1",  // É 201
      "x\u00e9" "2",  // é, as É
      "x\u00e8" "1",  // è 232
      "x\u03a9" "1",  // Ω, which code page 1252 lacks
      "x\U0001F600" "1",
  };
  std::vector<std::string> shuffled(ordered.rbegin(), ordered.rend());
  std::rotate(shuffled.begin(), shuffled.begin() + 5, shuffled.end());
  EXPECT_EQ(sortedByNameOrder(shuffled, PrefixFolding::utf8), ordered);
  EXPECT_EQ(sortedByComparison(shuffled, PrefixFolding::utf8), ordered);
  // The prefixes keep their own folding.
  EXPECT_TRUE(prefixesEqual("x\u00e9", "x\u00c9", PrefixFolding::utf8));
  EXPECT_FALSE(prefixesEqual("x\u20ac", "x\u0160", PrefixFolding::utf8));
}
