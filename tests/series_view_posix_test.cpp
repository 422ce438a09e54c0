// The series view (-s) from the real binary on real folders and lists: the lines and counts
// it writes, with standard output redirected and on a pseudo-terminal, and its exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/refusal.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

// Files with one byte each, for the runs that tell files of zero bytes apart.
void addFullFiles(const TempFolder& folder, const std::vector<std::string>& names) {
  // Each stream is a temporary that closes at the end of its statement, so the byte is in the file
  // before a test starts the binary. A file that already exists is cut to this one byte.
  for (const std::string& name : names) std::ofstream(folder.path() / name) << 'x';
}

// Builds the names from first to last, both included. Width is the least number of digits:
// numbered("IMG_", 1, 40, 4, ".JPG") gives IMG_0001.JPG to IMG_0040.JPG, and a width of 1 leaves
// the numbers unpadded.
std::vector<std::string> numbered(const std::string& before, int first, int last, int width,
                                  const std::string& after) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) {
    std::string digits = std::to_string(n);
    // The sizes are unsigned, so the test has to come before the subtraction: for "10" at width 1
    // the difference 1 - 2 would wrap to a huge count of zeros.
    if (digits.size() < static_cast<std::size_t>(width)) {
      digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    }
    names.push_back(before + digits + after);
  }
  return names;
}

// Names in leftOut are compared whole, extension included, and one that isn't among the names is
// ignored without a word, so a typo there shows only in the counts a test expects. The tests of
// --empty-missing take files made by addFile as empty; use addFullFiles where a file must hold a
// byte.
void addNames(const TempFolder& folder, const std::vector<std::string>& names,
              const std::vector<std::string>& leftOut = {}) {
  for (const std::string& name : names) {
    if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end()) folder.addFile(name);
  }
}

// A card dump of 40 shots as JPEG and raw pairs: both files of shot 17, the raw file of 23
// and the JPEG of 31 are gone.
void addCardDump(const TempFolder& folder) {
  // Four of the 80 names are left out, two of each extension, so 76 files remain and each series
  // lacks 2 of its 40 numbers.
  const std::vector<std::string> gone = {"IMG_0017.JPG", "IMG_0017.CR2", "IMG_0023.CR2",
                                         "IMG_0031.JPG"};
  addNames(folder, numbered("IMG_", 1, 40, 4, ".JPG"), gone);
  addNames(folder, numbered("IMG_", 1, 40, 4, ".CR2"), gone);
}

}  // namespace

// The raw files and the JPEGs are judged apart: shot 17 is missing from both lines, 23 only from
// the raw files and 31 only from the JPEGs. The note has no number, so the header counts 76 files
// and not 77.
TEST(SeriesView, NamesEachMissingFileOfACardDumpWithItsTrueName) {
  TempFolder folder;
  addCardDump(folder);
  folder.addFile("notes.txt");
  const std::string path = folder.path().string();
  const std::string base = folder.withSeparator();
  const std::string lines =
      path + ": 76 files in 2 series, 2 incomplete, 4 missing\n" + base +
      "IMG_0001..0016[0017]0018..0022[0023]0024..0040.CR2  (2/40 missing)\n" + base +
      "IMG_0001..0016[0017]0018..0030[0031]0032..0040.JPG  (2/40 missing)\n";
  // The -a of the last spelling adds the lines of complete series. Neither series is complete
  // here, so all three spellings must write the same bytes.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-s", path}, {"--series", path}, {"-sa", path}}) {
    SCOPED_TRACE(arguments.front());
    const BinaryRun run = runBinary(arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, lines);
    EXPECT_EQ(run.errors, "");
  }
  // --check turns the missing numbers into exit code 3, where the runs above gave 0, and leaves
  // the written lines as they were.
  const BinaryRun checked = runBinary({"-s", "--check", path});
  EXPECT_EQ(checked.exitCode, 3);
  EXPECT_EQ(checked.output, lines);
}

TEST(SeriesView, ShowsSeveralPathsEachWithItsHeader) {
  TempFolder folder;
  folder.addFiles({"a/s1.png", "a/s3.png", "b/t1.png", "b/t2.png", "c/notes.txt"});
  const std::string base = folder.withSeparator();
  // The four paths are one of each kind: a series with a gap, a folder that doesn't exist, a
  // complete series and a folder without any series. The bad ones in between must not keep the
  // later ones from being read.
  const BinaryRun run =
      runBinary({"-s", "--check", base + "a", base + "missing", base + "b", base + "c"});
  // The highest code of all the paths wins: the 3 for the gap in a/ hides the 2 of the missing
  // folder.
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.output, base + "a: 2 files in 1 series, 1 incomplete, 1 missing\n" + base +
                            "a/s1[2]3.png  (1/3 missing)\n" + base +
                            "b: 2 files in 1 series, complete\n");
  // No name of c/ holds a digit: the report's message, naming its folder among several.
  EXPECT_EQ(run.errors, "gapwarden: Error: folder \"" + base + "missing/\" doesn't exist\n"
                        "gapwarden: Files do not belong to any sequence in \"" + base + "c/\"\n");
  // Without --check the highest code is the missing folder's.
  EXPECT_EQ(runBinary({"-s", base + "a", base + "missing"}).exitCode, 2);
}

TEST(SeriesView, SaysInWordsThatAFolderIsComplete) {
  TempFolder folder;
  addNames(folder, numbered("IMG_", 1, 20, 4, ".JPG"));
  addNames(folder, numbered("IMG_", 1, 20, 4, ".CR2"));
  const std::string path = folder.path().string();
  const std::string base = folder.withSeparator();
  // Without -a a complete folder gets its header alone, and --check leaves the exit code at 0
  // because nothing is missing.
  const BinaryRun run = runBinary({"-s", "--check", path});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, path + ": 40 files in 2 series, all complete\n");
  const BinaryRun all = runBinary({"-s", "-a", path});
  EXPECT_EQ(all.output, path + ": 40 files in 2 series, all complete\n" + base +
                            "IMG_0001..0020.CR2  (all 20)\n" + base + "IMG_0001..0020.JPG  (all 20)\n");

  // With a single series the header says "complete" without "all" and "1 file" in the singular,
  // and the lone number is written as 7 and not as a span 7..7.
  TempFolder one;
  one.addFile("scan7.tif");
  EXPECT_EQ(runBinary({"-s", "-a", one.path().string()}).output,
            one.path().string() + ": 1 file in 1 series, complete\n" + one.withSeparator() +
                "scan7.tif  (all 1)\n");
}

TEST(SeriesView, KeepsEachSeriesOwnWidth) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> gone;
    const char* line;
  };
  // The totals count from the lowest to the highest number of the series: frame1, frame2 and
  // frame10 span ten numbers, of which three have files, so 7/10 are missing. Their gap is written
  // [3-9] without zeros, as the shortest number sets the width. In clip1.mp4 the 4 belongs to the
  // extension and the 1 is the frame number.
  const Case cases[] = {
      {"unpadded pages", numbered("page", 1, 60, 1, ".tif"), {"page57.tif"},
       "page1..56[57]58..60.tif  (1/60 missing)"},
      {"a shot and a version before the frame number",
       numbered("shot_010_v002.", 1001, 1020, 4, ".exr"), {"shot_010_v002.1017.exr"},
       "shot_010_v002.1001..1016[1017]1018..1020.exr  (1/20 missing)"},
      {"unpadded numbers that grow wider", {"frame1.png", "frame2.png", "frame10.png"}, {},
       "frame1..2[3-9]10.png  (7/10 missing)"},
      {"a number in the extension", numbered("clip", 1, 4, 1, ".mp4"), {"clip3.mp4"},
       "clip1..2[3]4.mp4  (1/4 missing)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    addNames(folder, c.names, c.gone);
    const BinaryRun run = runBinary({"-s", folder.path().string()});
    // Missing numbers alone don't change the exit code; only --check does that.
    EXPECT_EQ(run.exitCode, 0);
    const std::string output = run.output;
    // Skips the header, whose path differs from run to run. If the output had no line end, npos +
    // 1 would wrap to 0 and the whole output would be compared, so the test would fail without
    // reading out of bounds.
    const std::size_t lineStart = output.find('\n') + 1;
    EXPECT_EQ(output.substr(lineStart), folder.withSeparator() + c.line + "\n");
  }
}

TEST(SeriesView, ShowsTheExpectedRangeWithItsEndsCut) {
  TempFolder folder;
  // 990 to 1030 are 41 numbers; without 1003 there are 40 files, more than the range expected
  // below holds.
  addNames(folder, numbered("shot.", 990, 1030, 4, ".exr"), {"shot.1003.exr"});
  const std::string path = folder.path().string();
  const std::string base = folder.withSeparator();
  // Numbers missing before the first file and after the last show at the ends; files
  // outside the range are left alone.
  const BinaryRun before = runBinary({"-s", "--expect", "995-1010", path});
  EXPECT_EQ(before.exitCode, 0);
  // The header still counts all 40 files of the series, but the line and its total keep to the
  // range: 995 to 1010 are 16 numbers, and 1003 is the one missing.
  EXPECT_EQ(before.output, path + ": 40 files in 1 series, 1 incomplete, 1 missing\n" + base +
                               "shot.0995..1002[1003]1004..1010.exr  (1/16 missing)\n");

  TempFolder few;
  addNames(few, numbered("shot.", 1003, 1005, 4, ".exr"));
  // The range is given with an equals sign here and as an argument of its own above; both forms
  // have to work. Of the eight numbers 1001 to 1008 the files hold three, so two are missing
  // before them and three after them.
  const BinaryRun ends = runBinary({"-s", "--expect=1001-1008", "--check", few.path().string()});
  EXPECT_EQ(ends.exitCode, 3);
  EXPECT_EQ(ends.output, few.path().string() + ": 3 files in 1 series, 1 incomplete, 5 missing\n" +
                             few.withSeparator() +
                             "shot.[1001-1002]1003..1005[1006-1008].exr  (5/8 missing)\n");

  // The only series has no number in the range and is left out. That leaves no series to show,
  // which is an error with exit code 2 and no header.
  const BinaryRun outside = runBinary({"-s", "--expect", "5000-6000", path});
  EXPECT_EQ(outside.exitCode, 2);
  EXPECT_EQ(outside.output, "");
  EXPECT_EQ(outside.errors, "gapwarden: No series has a number in 5000-6000\n");
}

TEST(SeriesView, ShowsARenderOnTwosWithItsStepAndItsFramesOffTheStep) {
  TempFolder folder;
  // On twos from 1001 to 1011 six numbers are expected: 1001, 1003, 1005, 1007, 1009 and 1011.
  // Five of them have files and 1007 is missing. 1004 falls between two steps, so it is counted as
  // off the step and is neither missing nor part of the six.
  addNames(folder, {"shot.1001.exr", "shot.1003.exr", "shot.1004.exr", "shot.1005.exr",
                    "shot.1009.exr", "shot.1011.exr"});
  const std::string path = folder.path().string();
  // A span of several numbers carries the step as x2. The {1004} cuts the span it falls into, so
  // 1005 stands alone between it and the gap.
  const std::string line = folder.withSeparator() +
                           "shot.1001..1003x2{1004}1005[1007]1009..1011x2.exr  (1/6 missing, 1 off "
                           "the step)\n";
  const std::string header = path + ": 6 files in 1 series, 1 incomplete, 1 missing\n";
  // The step from the first file, or from a frame list: the same numbers are expected.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--step", "2"}, {"--expect", "1001-1011x2"}}) {
    // Options go before the path in both rounds, and only the way the step is given differs, so
    // any difference in the output comes from that.
    std::vector<std::string> arguments = {"-s", "--check"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(path);
    const BinaryRun run = runBinary(arguments);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.output, header + line);
  }
}

TEST(SeriesView, ShowsEmptyFramesApartWithEmptyMissing) {
  TempFolder folder;
  std::vector<std::string> frames = numbered("render.", 1, 20, 4, ".exr");
  // The numbers start at 1, so index 16 holds number 17. The name has to go before the files are
  // made, as this frame is to be absent and not empty.
  frames.erase(frames.begin() + 16);  // render.0017.exr
  addFullFiles(folder, frames);
  for (const char* empty : {"render.0005.exr", "render.0006.exr", "render.0012.exr"}) {
    // Opening with trunc cuts the file to zero bytes but keeps it in the folder, so the header
    // still counts 19 files.
    std::ofstream(folder.path() / empty, std::ios::trunc);
  }
  const std::string path = folder.path().string();
  const std::string base = folder.withSeparator();
  const BinaryRun run = runBinary({"-s", "--empty-missing", path});
  EXPECT_EQ(run.exitCode, 0);
  // The 20 numbers split into 16 with content, 1 missing and 3 empty. The missing count leaves the
  // empty ones out, so it stays at 1/20, though both kinds stand in square brackets when there is
  // no colour.
  EXPECT_EQ(run.output,
            path + ": 19 files in 1 series, 1 incomplete, 1 missing, 3 empty\n" + base +
                "render.0001..0004[0005-0006]0007..0011[0012]0013..0016[0017]0018..0020.exr  "
                "(1/20 missing, 3 empty)\n");
  // Without the option an empty file is a file.
  EXPECT_EQ(runBinary({"-s", path}).output,
            path + ": 19 files in 1 series, 1 incomplete, 1 missing\n" + base +
                "render.0001..0016[0017]0018..0020.exr  (1/20 missing)\n");

  // Empty files alone make a series incomplete.
  TempFolder onlyEmpty;
  addFullFiles(onlyEmpty, {"a1.png", "a3.png"});
  onlyEmpty.addFile("a2.png");
  const BinaryRun check =
      runBinary({"-s", "--empty-missing", "--check", onlyEmpty.path().string()});
  // Nothing is missing by name here: the one empty file is enough for --check to give 3, even
  // beside a count of 0 missing.
  EXPECT_EQ(check.exitCode, 3);
  EXPECT_EQ(check.output, onlyEmpty.path().string() +
                              ": 3 files in 1 series, 1 incomplete, 0 missing, 1 empty\n" +
                              onlyEmpty.withSeparator() + "a1[2]3.png  (0/3 missing, 1 empty)\n");
}

TEST(SeriesView, ShowsATreeAsItsLinesAndASummary) {
  TempFolder tree;
  // Holds one complete series, one with a gap and two notes without a number. The notes count
  // neither as files nor as series in the summary.
  tree.addFiles({"a/cover1.png", "a/cover2.png", "a/notes.txt", "b/scan1.tif", "b/scan3.tif",
                 "c/readme.txt"});
  const std::string base = tree.withSeparator();
  const BinaryRun run = runBinary({"-s", "-r", tree.path().string()});
  EXPECT_EQ(run.exitCode, 0);
  // In a tree the folders get no headers; each line carries its folder, and one summary closes the
  // output. The four folders are the root, a, b and c, so folders without a series are counted
  // too. The covers are complete and get a line only with -a, below.
  EXPECT_EQ(run.output, base + "b/scan1[2]3.tif  (1/3 missing)\n"
                        "4 folders read: 4 files in 2 series, 1 incomplete, 1 missing\n");
  EXPECT_EQ(run.errors, "");
  const BinaryRun all = runBinary({"-s", "-r", "-a", "--check", tree.path().string()});
  EXPECT_EQ(all.exitCode, 3);
  EXPECT_EQ(all.output, base + "a/cover1..2.png  (all 2)\n" + base +
                            "b/scan1[2]3.tif  (1/3 missing)\n"
                            "4 folders read: 4 files in 2 series, 1 incomplete, 1 missing\n");

  // The summary is written even when no folder has a series, but the exit code is 2 and the
  // message names the root of the tree, not x/.
  TempFolder none;
  none.addFiles({"x/readme.txt"});
  const BinaryRun nothing = runBinary({"-s", "-r", none.path().string()});
  EXPECT_EQ(nothing.exitCode, 2);
  EXPECT_EQ(nothing.output, "2 folders read: no series\n");
  EXPECT_EQ(nothing.errors, "gapwarden: Files do not belong to any sequence in \"" +
                                none.withSeparator() + "\"\n");
}

TEST(SeriesView, ShowsTheFoldersOfAList) {
  // The names come through standard input and no such files are made: the folders and their series
  // are worked out from the text of the list alone. Both runs are given the same setup and so read
  // the same list.
  BinarySetup setup;
  setup.input = Stream::pipe;
  setup.inputText = "shots/a/f1.exr\nshots/a/f2.exr\nshots/a/f4.exr\nshots/b/g1.exr\n";
  const BinaryRun run = runBinary({"-s", "--from", "-"}, setup);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "shots/a: 3 files in 1 series, 1 incomplete, 1 missing\n"
                        "shots/a/f1..2[3]4.exr  (1/4 missing)\n"
                        "shots/b: 1 file in 1 series, complete\n");
  // Only folders that hold a file of the list are counted: shots/a and shots/b make two, and shots
  // itself is left out. With -r and -a the complete series of shots/b gets a line in place of its
  // header.
  const BinaryRun tree = runBinary({"-s", "-r", "-a", "--from", "-"}, setup);
  EXPECT_EQ(tree.exitCode, 0);
  EXPECT_EQ(tree.output, "shots/a/f1..2[3]4.exr  (1/4 missing)\n"
                         "shots/b/g1.exr  (all 1)\n"
                         "2 folders read: 4 files in 2 series, 1 incomplete, 1 missing\n");
}

TEST(SeriesView, WritesALineOfAHundredThousandGapsWhole) {
  // A list needs no files: every other number up to 200,000 is missing.
  std::string list;
  std::string line = "f/n1";
  // Builds the list and the expected line side by side. The odd numbers from 1 to 199,999 are
  // 100,000 files, and between them lie 99,999 even numbers, each a gap of its own. The line
  // already starts with number 1, so from 3 on each round adds the gap n - 1 and then n: [2]3,
  // [4]5 and so on.
  for (int n = 1; n <= 200'000; n += 2) {
    const std::string number = std::to_string(n);
    list.append("f/n").append(number).append(".png\n");
    if (n > 1) line.append("[").append(std::to_string(n - 1)).append("]").append(number);
  }
  line += ".png  (99999/199999 missing)\n";
  BinarySetup setup;
  setup.input = Stream::pipe;
  setup.inputText = list;
  const BinaryRun run = runBinary({"-s", "--from", "-"}, setup);
  EXPECT_EQ(run.exitCode, 0);
  const std::string expected = "f: 100000 files in 1 series, 1 incomplete, 99999 missing\n" + line;
  // Compared without printing a megabyte where they differ.
  EXPECT_EQ(run.output.size(), expected.size());
  EXPECT_TRUE(run.output == expected);
}

TEST(SeriesView, ColoursPresentMissingAndEmptyNumbersOnATerminal) {
  TempFolder folder;
  // Makes all four cases in five numbers: 1 stands alone, 2 is an empty file, 3 has no file, and 4
  // and 5 form a span.
  addFullFiles(folder, {"img1.jpg", "img4.jpg", "img5.jpg"});
  folder.addFile("img2.jpg");
  const std::string path = folder.path().string();
  const TerminalRun run = runOnTerminal({"-s", "--empty-missing", path}, {});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.modeKept);
  // Each sequence starts with 0, which clears the colour before it, so one colour can follow
  // another without a reset in between.
  const std::string bold = "\x1b[0;1m";
  const std::string red = "\x1b[0;1;38;5;196m";
  const std::string magenta = "\x1b[0;1;38;5;165m";
  const std::string yellow = "\x1b[0;1;38;5;136m";
  const std::string plain = "\x1b[0m";
  EXPECT_NE(run.screen.find(yellow + "1 incomplete, 1 missing, " + magenta + "1 empty" + plain),
            std::string::npos)
      << run.screen;
  // The empty 2 and the missing 3 are neighbours, yet they must not merge into [2-3]: each keeps
  // its own brackets and colour. The text around the numbers stays plain.
  EXPECT_NE(run.screen.find("img" + bold + "1" + magenta + "[2]" + red + "[3]" + bold + "4..5" +
                            plain + ".jpg  (" + yellow + "1/5 missing, " + magenta + "1 empty" +
                            plain + ")"),
            std::string::npos)
      << run.screen;
  // The terminal is left in its own colours: the last sequence is the reset.
  EXPECT_EQ(run.screen.rfind("\x1b["), run.screen.rfind(plain)) << run.screen;

  TerminalSetup noColour;
  noColour.environment = {"NO_COLOR=1"};
  // NO_COLOR on a terminal and a redirected output must each keep out every escape sequence, not
  // only the colours checked above.
  EXPECT_EQ(runOnTerminal({"-s", path}, noColour).screen.find('\x1b'), std::string::npos);
  EXPECT_EQ(runBinary({"-s", path}).output.find('\x1b'), std::string::npos);
}

// Counts the places where the part starts. The search goes on one character after each hit, so
// hits that overlap all count: "aa" is found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(SeriesView, WritesAPageWithStripsAndASummaryThatAValidatorAccepts) {
  // Without tidy the test fails instead of being skipped, so a machine that lacks it can't pass
  // for one where the pages were checked.
  if (!hasProgram("tidy")) FAIL() << "tidy is missing (apt-get install tidy)";
  TempFolder folder;
  // The names hold characters that HTML has to escape and letters outside ASCII, in folders as
  // well as in files. With r/ below they make four series: two in "a & b" and one in each of the
  // other folders.
  folder.addFiles({"a & b/x<1>.jpg", "a & b/x<3>.jpg", "a & b/x<4>.jpg", "a & b/c1.png",
                   "a & b/c2.png", "été/日本_1.tif", "été/日本_4.tif"});
  addFullFiles(folder, {"r/f1.exr", "r/f2.exr", "r/f4.exr"});
  folder.addFile("r/f3.exr");
  const std::string root = folder.path().string();
  const std::string base = folder.withSeparator();
  TempFolder outputFolder;
  const std::string page = (outputFolder.path() / "series.html").string();
  BinarySetup toFile;
  toFile.outputFile = page;
  // The same folders are given once one by one and once as a tree, and the checks below hold for
  // both.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-sah", "--empty-missing", base + "a & b", base + "été",
                                 base + "r"},
        std::vector<std::string>{"-srah", "--empty-missing", root}}) {
    SCOPED_TRACE(arguments[0]);
    const BinaryRun run = runBinary(arguments, toFile);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // With -q and -e tidy prints only what it objects to, and an exit code of 0 means neither
    // errors nor warnings. Its messages go to standard error, so they are joined to the output
    // that must stay empty.
    const CommandRun tidy = runCommand("tidy -q -e -utf8 '" + page + "' 2>&1");
    EXPECT_EQ(tidy.exitCode, 0) << tidy.output;
    EXPECT_EQ(tidy.output, "");

    // A strip under each of the four lines, and every link to an id of the page.
    const std::string html = runBinary(arguments).output;
    EXPECT_EQ(occurrences(html, "<svg class=\"strip\""), 4u) << html;
    // An empty number is purple on the page. The [3] is r/f3.exr, the only file made without a
    // byte in a folder of full ones that the two runs both read.
    EXPECT_NE(html.find("<span style='color:purple'>[3]</span>"), std::string::npos) << html;
    EXPECT_NE(html.find(base + "a &amp; b/x&lt;[2]&gt;.jpg</a> (1 missing)"), std::string::npos)
        << html;
    EXPECT_NE(html.find("<section id=\"summary\">"), std::string::npos);
    for (std::size_t at = html.find("<a href=\"#"); at != std::string::npos;
         at = html.find("<a href=\"#", at + 1)) {
      // The text <a href="#  is ten characters long, so the id starts right after it and ends
      // before the next quote.
      const std::size_t start = at + 10;
      const std::string id = html.substr(start, html.find('"', start) - start);
      SCOPED_TRACE(id);
      // The space before id keeps out attributes whose names merely end in these letters. No match
      // would mean a link that leads nowhere, two an id that isn't unique.
      EXPECT_EQ(occurrences(html, " id=\"" + id + "\""), 1u);
    }
  }
}

TEST(SeriesView, KeepsTheEntriesOfALongLineOfAPageInABoxThatScrolls) {
  if (!hasProgram("tidy")) FAIL() << "tidy is missing (apt-get install tidy)";
  // A line of 2999 entries: a hundred in the flow, then the box, coloured up to a thousand,
  // then in parts of plain text.
  TempFolder folder;
  // The odd numbers up to 2999 are 1500 files with 1499 gaps between them. Each number from 1 to
  // 2999 is thus an entry of its own, and the n-th entry of the line is number n, which the checks
  // below rely on.
  for (int n = 1; n < 3000; n += 2) {
    std::string name = "f";
    name.append(std::to_string(n)).append(".exr");
    std::ofstream{folder.path() / name};
  }
  TempFolder outputFolder;
  const std::string page = (outputFolder.path() / "long.html").string();
  BinarySetup toFile;
  toFile.outputFile = page;
  ASSERT_EQ(runBinary({"-s", "-h", folder.path().string()}, toFile).exitCode, 0);
  const CommandRun tidy = runCommand("tidy -q -e -utf8 '" + page + "' 2>&1");
  EXPECT_EQ(tidy.exitCode, 0) << tidy.output;
  EXPECT_EQ(tidy.output, "");
  const std::string html = runBinary({"-s", "-h", folder.path().string()}).output;
  EXPECT_EQ(occurrences(html, "<span class=\"box\">"), 1u);
  EXPECT_GE(occurrences(html, "<span class=\"part\">"), 3u);
  // Number 101 is the last entry in the flow and the gap 102 the first one inside the box.
  EXPECT_NE(html.find("101</span><span class=\"box\"><span style='color:red'>[102]</span>"),
            std::string::npos);
  // The gaps are the even numbers, so colouring up to entry 1000 gives 500 red spans. More would
  // mean that the plain parts are coloured too.
  EXPECT_EQ(occurrences(html, "<span style='color:red'>"), 500u);
  // The end of the line shows a plain part: [2998] and 2999 follow each other without tags. The
  // box is closed before the extension, which stands in the flow again.
  EXPECT_NE(html.find("[2998]2999</span></span><span style='color:black'>.exr  ("),
            std::string::npos);
}

TEST(SeriesView, StopsALongLinePromptlyAtAKeyOnASlowTerminal) {
  // One series that misses every other number up to 20,000: a line of 10,000 gaps.
  TempFolder folder;
  for (int n = 1; n < 20'000; n += 2) {
    std::string name = "f";
    name.append(std::to_string(n)).append(".exr");
    std::ofstream{folder.path() / name};
  }
  SlowTerminalSetup slow;
  const SlowTerminalRun run = runOnSlowTerminal({"-s", folder.path().string()}, slow);
  EXPECT_FALSE(run.killed);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.modeKept);
  // The key has to arrive while the long line is being written; with less output before it the
  // test would show nothing about stopping within a line.
  EXPECT_GT(run.bytesBeforeKey, 10'000u);
  // The colours are reset before ^C is shown, so a stop in the middle of a coloured number leaves
  // nothing coloured behind it, and the line end puts what follows on a fresh line.
  EXPECT_TRUE(run.afterKey.ends_with("\x1b[0m^C\r\n"))
      << testing::PrintToString(run.afterKey.substr(run.afterKey.size() - 40));
  // What the pseudo-terminal already held, the piece being written and the stop: the line is
  // not written to its end.
  EXPECT_LT(run.afterKey.size(), 24'576u);
}

TEST(SeriesView, GoesWithTheReportsOptionsAndNotWithAnAnswer) {
  // The message names the view as --series even where -s was typed, and the order of the two
  // options makes no difference, as the next case shows.
  expectRefusal({"-s", "--missing", "x"},
                "--missing replaces the report: it can't be combined with --series");
  expectRefusal({"--json", "--series", "x"},
                "--json replaces the report: it can't be combined with --series");
  // Without the view the report still refuses the options of the series.
  expectRefusal({"--expect", "1-9", "x"},
                "--expect changes what --missing, --json and --check answer; the report shows "
                "the files as they are");
}
