#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/depth_names.h"
#include "analysis/work_threads.h"
#include "support/recording_console.h"

namespace {

constexpr const char* header1 = "- 1 sequence:   {12}[red]{7}=missing\r\n";

struct Scan {
  std::string written;
  bool stopped = false;
  std::size_t polls = 0;
};

// Builds the name set and reports one depth into the recording console.
Scan scanDepth(const std::vector<std::string>& listed, int depth, bool listAll = false,
               bool html = false, std::size_t keyAtPoll = 0) {
  // A keyAtPoll of 0 stands for no key; 1 is the first poll.
  NameList names;
  for (const std::string& name : listed) names.add(name);
  const int maxDepth = buildNameSet(names);
  // The reset follows buildNameSet, so the text and polls recorded from here on belong to
  // reportDepth alone.
  resetRecording();
  recording().keyAtPoll = keyAtPoll;
  // Options takes html first and listAll second, the reverse of this function's parameters. Both
  // are bool, so a swap would compile and quietly test the wrong mode.
  const DepthContext context{maxDepth, "C:\\pics\\", Options{html, listAll},
                             PrefixFolding::codePage437};
  const DepthOutcome outcome = reportDepth(names, depth, context);
  return {recordedWithColours(), outcome == DepthOutcome::stopped, recording().polls};
}

// Reports every depth of the name set at once and expects the bytes and the tallies of the
// depths reported one after the other.
void expectAllDepthsAsOneByOne(const NameList& names, int maxDepth, const Options& options) {
  SequenceTally oneByOne;
  DepthContext context{maxDepth, "C:\\pics\\", options, PrefixFolding::codePage437, &oneByOne};
  resetRecording();
  for (int depth = 1; depth <= maxDepth; ++depth) reportDepth(names, depth, context);
  const std::string expected = recordedWithColours();
  SequenceTally atOnce;
  context.tally = &atOnce;
  resetRecording();
  EXPECT_EQ(reportDepths(names, context), DepthOutcome::goOn);
  EXPECT_EQ(recordedWithColours(), expected);
  EXPECT_EQ(atOnce.sequences, oneByOne.sequences);
  EXPECT_EQ(atOnce.missing, oneByOne.missing);
}

}  // namespace

TEST(GapScan, ReportsTheWorkedExamples) {
  // The numbers run from 1 to 4 and only 3 is absent, hence 1/4. A name without digits, such as
  // notes.txt, adds nothing to the sequence count.
  EXPECT_EQ(scanDepth({"img1.jpg", "img2.jpg", "img4.jpg", "notes.txt"}, 1).written,
            std::string(header1) +
                "C:\\pics\\img{15}1..2{12}[3]{15}4{7}.jpg{14}  (1/4 missing)\r\n{7}\r\n");

  // Numbers are padded to the widest one of the depth, not of their own sequence: img11 makes cap2
  // show as 02. Of 1 to 11, the numbers 4, 7 and 8 are absent, hence 3/11.
  const std::vector<std::string> folder = {"img1.jpg", "img2.jpg",  "img3.jpg",  "img5.jpg",
                                           "img6.jpg", "img9.jpg",  "img10.jpg", "img11.jpg",
                                           "cap2.png", "cap3.png", "readme.txt"};
  const std::string imgLine =
      "C:\\pics\\img{15}01..03{12}[04]{15}05..06{12}[07-08]{15}09..11{7}.jpg{14}  (3/11 "
      "missing)\r\n{7}";
  // The complete cap sequence still counts in the header. Its line is left out, but the {7} that
  // would end it stays, so two line starts differ between these expectations.
  EXPECT_EQ(scanDepth(folder, 1).written,
            "- 2 sequences:   {12}[red]{7}=missing\r\n{7}" + imgLine + "\r\n");
  EXPECT_EQ(scanDepth(folder, 1, true).written,
            "- 2 sequences:   {12}[red]{7}=missing\r\n"
            "C:\\pics\\cap{15}02..03{7}.png{10}  (2 elements)\r\n{7}" +
                imgLine + "\r\n");
}

TEST(GapScan, WritesEachSequenceLine) {
  // With one more digit appended, these make numbers of 300 digits, which no built-in integer
  // holds.
  const std::string nines(299, '9');
  struct Case {
    const char* what;
    std::vector<std::string> names;
    int depth;
    std::string lines;  // after the header, listing all sequences
  };
  // A number that occurs twice counts once: img5.jpg, img5.png and img6.jpg give 2 elements. The
  // prefix is spelled as in the first name (IMG1 before img2), while the text after the number
  // comes from the last, so img5.png after img5.jpg gives .png. In code page 437, 81 and 9A are
  // the two cases of u-umlaut and must fold together. 18446744073709551615 is the largest unsigned
  // 64-bit value, so a counter of that size would wrap at the very first missing number.
  const Case cases[] = {
      {"a gap before the last name", {"img1.jpg", "img3.jpg"}, 1,
       "C:\\pics\\img{15}1{12}[2]{15}3{7}.jpg{14}  (1/3 missing)\r\n{7}"},
      {"repeated numbers", {"img5.jpg", "img5.png", "img6.jpg"}, 1,
       "C:\\pics\\img{15}5..6{7}.jpg{10}  (2 elements)\r\n{7}"},
      {"the rest of the last name", {"img4.jpg", "img5.jpg", "img5.png"}, 1,
       "C:\\pics\\img{15}4..5{7}.png{10}  (2 elements)\r\n{7}"},
      {"a sequence starting where another ends", {"a1", "b1", "b2"}, 1,
       "C:\\pics\\a{15}1{7}{10}  (1 elements)\r\n{7}C:\\pics\\b{15}1..2{7}{10}  (2 "
       "elements)\r\n{7}"},
      {"an empty prefix", {"001.jpg", "002.jpg", "004.jpg"}, 1,
       "C:\\pics\\{15}1..2{12}[3]{15}4{7}.jpg{14}  (1/4 missing)\r\n{7}"},
      {"single gaps", {"x1", "x3", "x5"}, 1,
       "C:\\pics\\x{15}1{12}[2]{15}3{12}[4]{15}5{7}{14}  (2/5 missing)\r\n{7}"},
      {"a run before a gap", {"x1", "x2", "x4"}, 1,
       "C:\\pics\\x{15}1..2{12}[3]{15}4{7}{14}  (1/4 missing)\r\n{7}"},
      {"a wide gap", {"x1", "x9"}, 1, "C:\\pics\\x{15}1{12}[2-8]{15}9{7}{14}  (7/9 missing)\r\n{7}"},
      {"prefixes equal but for case", {"IMG1", "img2"}, 1,
       "C:\\pics\\IMG{15}1..2{7}{10}  (2 elements)\r\n{7}"},
      {"prefixes equal but for the case of u-umlaut", {"\x81x1", "\x81x3", "\x9ax2"}, 1,
       "C:\\pics\\\x81x{15}1..3{7}{10}  (3 elements)\r\n{7}"},
      {"numbers past the width", {"x98", "x99", "x101"}, 1,
       "C:\\pics\\x{15}098..099{12}[100]{15}101{7}{14}  (1/4 missing)\r\n{7}"},
      {"numbers past 64 bits", {"t18446744073709551615", "t18446744073709551618"}, 1,
       "C:\\pics\\t{15}18446744073709551615{12}[18446744073709551616-18446744073709551617]{15}"
       "18446744073709551618{7}{14}  (2/4 missing)\r\n{7}"},
      // Longer than any file name can be; names from other sources may hold such runs.
      {"numbers of 300 digits", {"r" + nines + "7", "r" + nines + "9"}, 1,
       "C:\\pics\\r{15}" + nines + "7{12}[" + nines + "8]{15}" + nines + "9{7}{14}  (1/3 missing)\r\n{7}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string written = scanDepth(c.names, c.depth, true).written;
    // The header changes with the number of sequences, so it is cut off here, and the 2 skips the
    // line break itself. Each case must therefore report at least one sequence.
    const std::size_t headerEnd = written.find("\r\n") + 2;
    // The added line break is the blank line that closes a depth.
    EXPECT_EQ(written.substr(headerEnd), c.lines + "\r\n");
  }
}

TEST(GapScan, ReportsTheSecondDepth) {
  // At depth 2 the first run is plain text of the prefix, so s1_f, s2_f and s3_f are three
  // sequences, and a gap is looked for only in the frame numbers.
  EXPECT_EQ(scanDepth({"s1_f1.png", "s1_f2.png", "s1_f4.png", "s2_f1.png", "s2_f2.png", "s3_f1.png"},
                      2, true)
                .written,
            "- 3 sequences at depth 2:   {12}[red]{7}=missing\r\n"
            "C:\\pics\\s1_f{15}1..2{12}[3]{15}4{7}.png{14}  (1/4 missing)\r\n"
            "{7}C:\\pics\\s2_f{15}1..2{7}.png{10}  (2 elements)\r\n"
            "{7}C:\\pics\\s3_f{15}1{7}.png{10}  (1 elements)\r\n{7}\r\n");
  // Names without a second run belong to no sequence there.
  const Scan second = scanDepth({"a1b1", "a1b2", "a2", "a3"}, 2, true);
  EXPECT_EQ(second.written,
            "- 1 sequence at depth 2:   {12}[red]{7}=missing\r\n"
            "C:\\pics\\a1b{15}1..2{7}{10}  (2 elements)\r\n{7}\r\n");
  // One poll comes before a1b1, none before a1b2, which continues an unbroken run, and one each
  // before a2 and a3.
  EXPECT_EQ(second.polls, 3u);  // a poll before each name that takes no part, too
}

// A depth left out writes neither header nor closing blank line, so the whole text is empty.
TEST(GapScan, LeavesOutDepthsThatTellNothing) {
  // Every name in season 01: the depth is skipped, even with -a.
  EXPECT_EQ(scanDepth({"s01e1", "s01e2", "s01e4"}, 1, true).written, "");
  // All sequences complete: shown only with -a.
  EXPECT_EQ(scanDepth({"a1", "a2", "b1"}, 1, false).written, "");
  // The lone b1 is a complete sequence of one element.
  EXPECT_EQ(scanDepth({"a1", "a2", "b1"}, 1, true).written,
            "- 2 sequences:   {12}[red]{7}=missing\r\n"
            "C:\\pics\\a{15}1..2{7}{10}  (2 elements)\r\n{7}C:\\pics\\b{15}1{7}{10}  (1 "
            "elements)\r\n{7}\r\n");
}

TEST(GapScan, WritesNamesAsTextInHtml) {
  const std::string bold = "</span><span style='color:black;font-weight:bold'>";
  const std::string plain = "</span><span style='color:black'>";
  const std::string red = "</span><span style='color:red'>";
  const std::string orange = "</span><span style='color:orange'>";
  // The literals are split after \xff because a hex escape takes in every hex digit that follows,
  // and the 1 would become part of it. The byte itself passes through unchanged; only the markup
  // characters are escaped.
  EXPECT_EQ(scanDepth({"<b>&\xff" "1.jpg", "<b>&\xff" "3.jpg"}, 1, false, true).written,
            "- 1 sequence:   " + red + "[red]" + plain + "=missing<br>\r\n" +
                "C:\\pics\\&lt;b&gt;&amp;\xff" + bold + "1" + red + "[2]" + bold + "3" + plain +
                ".jpg" + orange + "  (1/3 missing)<br>\r\n" + plain + "\r\n");
}

TEST(GapScan, StopsAtAKeyPress) {
  struct Case {
    const char* what;
    std::size_t keyAtPoll;
    bool stopped;
    std::size_t polls;
  };
  // Polls: before a1 starts its sequence, after the gap at a3, before b1; none inside the
  // unbroken runs a3 to a6 and b1 to b2.
  const std::vector<std::string> names = {"a1", "a3", "a4", "a5", "a6", "b1", "b2"};
  // A stopped scan ends at the poll that sees the key, so polls equals keyAtPoll there.
  const Case cases[] = {
      {"no key", 0, false, 3},
      {"key before the first name", 1, true, 1},
      {"key after the gap", 2, true, 2},
      {"key before the last sequence", 3, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Scan scan = scanDepth(names, 1, false, false, c.keyAtPoll);
    EXPECT_EQ(scan.stopped, c.stopped);
    EXPECT_EQ(scan.polls, c.polls);
    // Nothing gathered for the depth is written after a stop. With the key at poll 3 the line for
    // a1 to a6 is already known, yet only the colour reset and ^C appear.
    if (c.stopped) {
      EXPECT_EQ(scan.written, "{7}^C\r\n");
    }
  }
}

TEST(GapScan, LeavesOutDepthsThatTellNothingInListsLookedThroughOnThreads) {
  // Names of one run around a block of names that share their second run and all before it,
  // across the stripes that look for the names of the second depth: it tells nothing. One
  // more name of another second run, far from the block, and it does.
  std::vector<std::string> names;
  for (int i = 1; i <= 20000; ++i) {
    names.push_back("frame" + std::to_string(i) + ".exr");
    names.push_back("xs" + std::to_string(i) + ".exr");
  }
  std::string block = "shot5_v2_aaa";
  for (int i = 0; i < 26 * 26 * 5; ++i) {
    block[9] = static_cast<char>('a' + i / (26 * 5));
    block[10] = static_cast<char>('a' + i / 5 % 26);
    block[11] = static_cast<char>('a' + i % 5);
    names.push_back(block);
  }
  ASSERT_GE(names.size(), threadedFrom);
  EXPECT_EQ(scanDepth(names, 2, true).written, "");
  names.push_back("a1_v3.exr");
  EXPECT_NE(scanDepth(names, 2, true).written, "");
}

TEST(GapScan, ReportsNamesOfManyRunsAsEachDepthScannedAlone) {
  // Name sets of many depths, whose runs are carried from depth to depth: the same report as
  // each depth scanned on its own from the names' starts.
  std::mt19937 random(7);
  const auto below = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
  struct NameSet {
    const char* what;
    std::vector<std::string> names;
  };
  std::vector<NameSet> sets(3);
  sets[0].what = "one-digit runs, gaps at every depth";
  for (unsigned i = 0; i < 300; ++i) {
    if (i % 7 == 3) continue;
    std::string name = "r";
    for (unsigned depth = 0; depth < 40; ++depth) {
      name += std::to_string(((i >> (depth % 6)) + depth) % 10) + "x";
    }
    sets[0].names.push_back(name + ".dat");
  }
  sets[1].what = "case, folded letters, leading zeros and names of fewer runs";
  const char* const texts[] = {"a", "A", "\x81", "\x9a", "_", "b"};
  for (unsigned i = 0; i < 400; ++i) {
    std::string name;
    const unsigned runs = below(4) == 0 ? below(12) : 12;
    for (unsigned depth = 0; depth < runs; ++depth) {
      name += texts[depth % 3 == 0 ? below(6) : depth % 6];
      name += std::string(below(3), '0') + std::to_string(below(depth < 6 ? 2 : 6));
    }
    sets[1].names.push_back(name + (below(2) ? ".A" : ".a"));
  }
  sets[2].what = "one long sequence at the deepest depth";
  for (unsigned frame = 1; frame <= 500; ++frame) {
    if (frame % 37 == 0) continue;
    sets[2].names.push_back("s1_2_3_4_5_6_7_8_9_" + std::to_string(frame) + ".exr");
  }
  const Options optionSets[] = {Options{false, false}, Options{false, true}, Options{true, true}};
  for (const NameSet& set : sets) {
    SCOPED_TRACE(set.what);
    NameList names;
    for (const std::string& name : set.names) names.add(name);
    const int maxDepth = buildNameSet(names);
    ASSERT_GT(maxDepth, carriedFromDepth);
    for (const Options& options : optionSets) {
      SCOPED_TRACE(std::to_string(options.htmlOutput) + std::to_string(options.listAll));
      expectAllDepthsAsOneByOne(names, maxDepth, options);
    }
  }
}

TEST(GapScan, WritesDepthsScannedOnThreadsAsOneAfterTheOther) {
  // Enough names for threads, each depth cut into pieces.
  struct NameSet {
    const char* what;
    std::vector<std::string> names;
    int maxDepth;
  };
  std::vector<NameSet> sets = {
      // Shots with gaps among them, a version that is the same in every name (a depth not
      // reported), and frames with gaps in most shots.
      {"shots", {}, 3},
      // One depth: a line of a gap for every other number, then a long unbroken run.
      {"one depth", {}, 1},
      // Eleven depths, carried from one to the next: prefixes that differ in case, names of
      // fewer runs among them.
      {"many depths", {}, 11},
  };
  for (int shot = 1; shot <= 900; ++shot) {
    if (shot % 11 == 5) continue;
    for (int frame = 1; frame <= 48; ++frame) {
      if ((shot + frame) % 13 == 0 && shot % 3 != 0) continue;
      sets[0].names.push_back("shot" + std::to_string(shot) + "_v2_f" + std::to_string(frame) +
                              ".exr");
    }
  }
  for (int frame = 1; frame <= 40000; frame += 2) {
    sets[1].names.push_back("gap" + std::to_string(frame) + ".png");
  }
  for (int frame = 1; frame <= 20000; ++frame) {
    sets[1].names.push_back("run" + std::to_string(frame) + ".png");
  }
  for (int i = 0; i < 40000; ++i) {
    if (i % 7 == 3) continue;
    std::string name = i % 2 ? "M" : "m";
    const int runs = i % 11 == 0 ? 4 : 10;
    for (int depth = 0; depth < runs; ++depth) {
      name += std::to_string((i >> (depth + 2)) % 4) + (depth % 3 ? "_" : "x");
    }
    sets[2].names.push_back(name + std::to_string(i % 5));
  }
  struct Case {
    const char* what;
    Options options;
  };
  const Case cases[] = {
      {"plain", Options{false, false}},
      {"all", Options{false, true}},
      {"html, all", Options{true, true}},
  };
  for (const NameSet& set : sets) {
    SCOPED_TRACE(set.what);
    NameList names;
    for (const std::string& name : set.names) names.add(name);
    ASSERT_GE(names.size(), threadedFrom);
    const int maxDepth = buildNameSet(names);
    ASSERT_EQ(maxDepth, set.maxDepth);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      expectAllDepthsAsOneByOne(names, maxDepth, c.options);
    }
  }
}
