/*
 * Checks how a listing becomes the name set: names without digits are dropped, the number at each
 * depth is padded or cut to one common width, and the result is sorted. Small tables give the
 * exact results. Larger lists, enough for several threads, are compared with expectations built
 * name by name, partly by a plain second implementation in this file. The last test checks the
 * totals line that is written after this step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "support/recording_console.h"

namespace {

NameList listOf(const std::vector<std::string>& names) {
  NameList list;
  for (const std::string& name : names) list.add(name);
  return list;
}

// Copies the names out, so that a whole list can be compared and printed by the test framework.
std::vector<std::string> namesOf(const NameList& list) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < list.size(); ++i) names.emplace_back(list[i]);
  return names;
}

}  // namespace

TEST(NameSet, PadsDropsAndSorts) {
  struct Case {
    const char* what;
    std::vector<std::string> listed;
    std::vector<std::string> nameSet;
    int maxDepth;
  };
  // A depth's width is the most significant digits any name has there, leading zeros not counted.
  // For a7, a12 and a007 that is 2, from 12, so a007 shrinks to a07 and a7 grows to it; equal
  // results are both kept. Zeros alone count as one digit. Letters compare as capitals, which is
  // why x_01 comes after xa01: "_" lies above "A" but below "a".
  const Case cases[] = {
      {"width of 7, 12 and 007", {"a7", "a12", "a007"}, {"a07", "a07", "a12"}, 1},
      {"the same number twice", {"pic7.jpg", "pic007.jpg"}, {"pic7.jpg", "pic7.jpg"}, 1},
      {"zeros only", {"x000", "x0"}, {"x0", "x0"}, 1},
      {"numeric order", {"img10.jpg", "img2.jpg", "img1.jpg"}, {"img01.jpg", "img02.jpg", "img10.jpg"}, 1},
      {"names without digits", {"readme.txt", "a2", "notes.txt", "a1"}, {"a1", "a2"}, 1},
      {"more zeros than the width, among names without digits",
       {"notes", "f0010_v002", "readme", "f0002_v1", "x"},
       {"f02_v1", "f10_v2"},
       2},
      {"names without digits among names to pad",
       {"readme", "a10", "notes", "a2", "b3c4", "x"},
       {"a02", "a10", "b03c4"},
       2},
      {"letter case", {"img3.jpg", "IMG1.jpg", "Img2.jpg"}, {"IMG1.jpg", "Img2.jpg", "img3.jpg"}, 1},
      {"case-only twins by raw bytes", {"b1.jpg", "B1.jpg"}, {"B1.jpg", "b1.jpg"}, 1},
      {"byte order around letters", {"x_1", "xa1", "x.1", "x51"}, {"x.01", "x51", "xa01", "x_01"}, 1},
      {"a name raises the depth",
       {"img1.jpg", "img3_v2.jpg", "img2.jpg"},
       {"img1.jpg", "img2.jpg", "img3_v2.jpg"},
       2},
      {"each depth its own width",
       {"s1_f10", "s10_f1", "s2_f2"},
       {"s01_f10", "s02_f02", "s10_f01"},
       2},
      {"ten digits", {"t4294967296.jpg", "t1.jpg"}, {"t0000000001.jpg", "t4294967296.jpg"}, 1},
      {"nineteen and twenty digits",
       {"t9999999999999999999", "t18446744073709551616", "t5"},
       {"t00000000000000000005", "t09999999999999999999", "t18446744073709551616"},
       1},
      {"forty digits",
       {"n1234567890123456789012345678901234567890", "n0000000000000000000000000000000000000000007"},
       {"n0000000000000000000000000000000000000007", "n1234567890123456789012345678901234567890"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NameList names = listOf(c.listed);
    // The list is changed in place, and the return value is the largest number of digit runs in a
    // name.
    EXPECT_EQ(buildNameSet(names), c.maxDepth);
    EXPECT_EQ(namesOf(names), c.nameSet);
  }
}

TEST(NameSet, OrderDoesNotDependOnTheListing) {
  // Holds pairs that differ only in case. If such a pair were left as a tie, its order would
  // follow the listing and the two results could differ.
  const std::vector<std::string> forwards = {"a1", "A1", "b2", "B2", "a1.x", "A1.X"};
  const std::vector<std::string> backwards(forwards.rbegin(), forwards.rend());
  NameList first = listOf(forwards);
  NameList second = listOf(backwards);
  buildNameSet(first);
  buildNameSet(second);
  EXPECT_EQ(namesOf(first), namesOf(second));
}

TEST(NameSet, KeepsTheNamesOfASequenceTogetherInNumberOrder) {
  // The letters the sequence prefixes fold (ü and Ü here) are folded by the sort as well, or a
  // sequence would be walked as 2, 1, 3.
  struct Case {
    const char* what;
    PrefixFolding folding;
    std::vector<std::string> listed;
    std::vector<std::string> nameSet;
  };
  // In the last row each lone byte has to keep its value: if bc were folded to 9c, the two would
  // tie and the numbers would put the bc name first.
  const Case cases[] = {
      {"code page 437", PrefixFolding::codePage437, {"\x81x3", "\x9ax2", "\x81x1", "Zx1"},
       {"Zx1", "\x81x1", "\x9ax2", "\x81x3"}},
      {"UTF-8", PrefixFolding::utf8, {"\xc3\xbc" "b3", "\xc3\x9c" "b2", "\xc3\xbc" "b1", "Zb1"},
       {"Zb1", "\xc3\xbc" "b1", "\xc3\x9c" "b2", "\xc3\xbc" "b3"}},
      // Only after the lead byte: a lone 0x9c and 0xbc keep their own order.
      {"UTF-8, lone bytes", PrefixFolding::utf8, {"\xbc" "1", "\x9c" "2"}, {"\x9c" "2", "\xbc" "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NameList names = listOf(c.listed);
    buildNameSet(names, c.folding);
    EXPECT_EQ(namesOf(names), c.nameSet);
  }
}

TEST(NameSet, PadsAListLargeEnoughForThreads) {
  // Stripes of such a list are tallied and padded on threads of their own: here names without
  // digits fall in every stripe, every number gains zeros, and a second depth begins only in
  // the last stripes.
  constexpr int count = 70000;
  const auto padded = [](int number, std::size_t width) {
    const std::string digits = std::to_string(number);
    return std::string(width - digits.size(), '0') + digits;
  };
  NameList names;
  std::vector<std::string> expected;
  for (int i = 0; i < count; ++i) {
    if (i % 9 == 0) {
      names.add(std::string("notes_") + static_cast<char>('a' + i % 26));
    } else if (i > 60000 && i % 3 == 0) {
      // The first number is at the same depth as the shot numbers and so gets their width: for i =
      // 60006, take6_v60006 becomes take00006_v60006.
      names.add("take" + std::to_string(i % 50) + "_v" + std::to_string(i));
      expected.push_back("take" + padded(i % 50, 5) + "_v" + padded(i, 5));
    } else {
      names.add("shot" + std::to_string(i) + ".exr");
      expected.push_back("shot" + padded(i, 5) + ".exr");
    }
  }
  // Sorted with the program's own comparison, so this test checks the padding and that the sort
  // agrees with nameOrderLess, not the order itself.
  std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    return nameOrderLess(a, b, PrefixFolding::codePage437);
  });
  EXPECT_EQ(buildNameSet(names), 2);
  EXPECT_EQ(namesOf(names), expected);
}

namespace {

// The name set made the plain way: every run padded to the most significant digits its depth
// has, the names without digits left out, the rest sorted by the name order.
std::vector<std::string> plainNameSet(const std::vector<std::string>& listed) {
  const auto runsOf = [](const std::string& name) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // begin, end
    // Each search begins where the last run ended, so the runs come from left to right and a run's
    // index is its depth.
    for (RunPosition run = nextRun(name, 0); run.found(); run = nextRun(name, run.end)) {
      runs.emplace_back(run.begin, run.end);
    }
    return runs;
  };
  // Without its leading zeros; a run of zeros alone keeps one, so a number is never empty and a
  // width is at least 1.
  const auto significant = [](const std::string& run) {
    const std::size_t first = run.find_first_not_of('0');
    return first == std::string::npos ? std::string("0") : run.substr(first);
  };
  std::vector<std::size_t> widths;
  for (const std::string& name : listed) {
    const auto runs = runsOf(name);
    for (std::size_t d = 0; d < runs.size(); ++d) {
      // The depths of a name come in order, so at most one width is lacking at a time.
      if (d == widths.size()) widths.push_back(1);
      const std::string run = name.substr(runs[d].first, runs[d].second - runs[d].first);
      widths[d] = std::max(widths[d], significant(run).size());
    }
  }
  std::vector<std::string> padded;
  for (const std::string& name : listed) {
    const auto runs = runsOf(name);
    if (runs.empty()) continue;
    std::string out;
    // The end of the part already copied; the text between two runs is taken from here.
    std::size_t text = 0;
    for (std::size_t d = 0; d < runs.size(); ++d) {
      const std::string digits = significant(name.substr(runs[d].first, runs[d].second - runs[d].first));
      // The subtraction can't go below zero, as the widths were taken from these same names. With
      // widths 2 and 1, a7_b003 gives "a", "07", "_b", "3".
      out += name.substr(text, runs[d].first - text) + std::string(widths[d] - digits.size(), '0') + digits;
      text = runs[d].second;
    }
    padded.push_back(out + name.substr(text));
  }
  std::sort(padded.begin(), padded.end(), [](const std::string& a, const std::string& b) {
    return nameOrderLess(a, b, PrefixFolding::codePage437);
  });
  return padded;
}

}  // namespace

TEST(NameSet, IsTheListPaddedNameByNameAndSorted) {
  // Most names here keep their width; a few gain or lose zeros, or have no digits.
  std::vector<std::string> series;
  // Sixty names of three digits, which set the width to 3 unless an extra name needs more.
  for (int i = 100; i < 160; ++i) series.push_back("img" + std::to_string(i) + ".jpg");
  struct Case {
    const char* what;
    std::vector<std::string> extra;
  };
  // img7 becomes img007 and img0000123 becomes img123, while the series stays as it is. Only the
  // number past 64 bits, with 20 digits, makes every name of the series grow.
  const Case cases[] = {
      {"a name gains zeros", {"img7.jpg"}},
      {"a name loses zeros", {"img0000123.jpg"}},
      {"the same number as another, shorter", {"img0150.jpg", "img150.jpg"}},
      {"names without digits", {"readme", "Thumbs.db", "img.jpg"}},
      {"a second depth", {"img101_v2.jpg", "img101_v10.jpg"}},
      {"letter case", {"IMG7.jpg", "Img0155.jpg", "img7.JPG"}},
      {"a changed name that sorts first and last", {"a1", "zz0000000000000000009"}},
      {"numbers past 64 bits", {"img18446744073709551616.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> listed = series;
    // The extra names among the others, not at the end.
    listed.insert(listed.begin() + 17, c.extra.begin(), c.extra.end());
    NameList names = listOf(listed);
    buildNameSet(names);
    // The expectation is made from the untouched strings, since buildNameSet has changed its own
    // list by now.
    EXPECT_EQ(namesOf(names), plainNameSet(listed));
  }
}

TEST(NameSet, IsTheListPaddedNameByNameAndSortedOnThreads) {
  // One name in eleven gains zeros and one in thirteen has no digits, in every stripe.
  std::vector<std::string> listed;
  for (int i = 0; i < 70000; ++i) {
    // Tested first, so a multiple of both 13 and 11 has no digits.
    if (i % 13 == 0) {
      listed.push_back("notes_" + std::string(1, static_cast<char>('a' + i % 26)));
    } else if (i % 11 == 0) {
      listed.push_back("take" + std::to_string(i % 97) + ".dpx");
    } else {
      // Always six digits, from 100000 to 169999. They set the width, so take11 becomes take000011
      // and the shot names keep their length.
      listed.push_back("shot" + std::to_string(100000 + i) + ".exr");
    }
  }
  NameList names = listOf(listed);
  EXPECT_EQ(buildNameSet(names), 1);
  EXPECT_EQ(namesOf(names), plainNameSet(listed));
}

TEST(PrepareNames, WritesTheTotalsLine) {
  struct Case {
    std::vector<std::string> listed;
    bool html;
    const char* written;
  };
  // The total counts the names that are left: readme.txt is not among the 2. The depths are
  // mentioned only when there is more than one.
  const Case cases[] = {
      {{"a1", "a2", "readme.txt"}, false, "2 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"},
      {{"a1b1", "a2"}, false, "2 FILES BELONGING TO ONE OR MORE SEQUENCES IN 2 DEPTHS\r\n"},
      {{"a1"},
       true,
       "1 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n<br><span style='color:black'>\r\n"},
      // The caller says that nothing is left; prepareNames writes nothing then.
      {{"readme.txt", "notes"}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // The comparison below covers all bytes written, so each row needs a recording of its own.
    resetRecording();
    NameList names = listOf(c.listed);
    Options options;
    options.htmlOutput = c.html;
    const int maxDepth = prepareNames(names, options);
    // Depth 0 and an empty list have to go together, so a caller can test either one to learn that
    // nothing is left.
    EXPECT_EQ(maxDepth == 0, names.empty());
    EXPECT_EQ(recording().report.bytes, c.written);
    EXPECT_TRUE(recording().report.colours.empty());
  }
}
