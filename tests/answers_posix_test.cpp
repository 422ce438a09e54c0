// The answers a script reads (--missing, --json, --check, --expect, --empty-missing) from the
// real binary on real folders, standard output redirected. JSON lines are read back with a
// real JSON parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/refusal.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

using nlohmann::json;

// Files with one byte each: with --empty-missing only files of zero bytes count as missing.
void addFullFiles(const TempFolder& folder, std::initializer_list<std::string> names) {
  // Each stream is a temporary that is closed at the end of its statement, so the byte is in the
  // file before the next name, and before the binary is run. A stream that fails to open says
  // nothing here, so the folder of a name must exist already.
  for (const std::string& name : names) std::ofstream(folder.path() / name) << 'x';
}

// A line end at the end of the text adds no empty line: "a\nb\n" gives two lines, and empty text
// gives none. A file name that holds a line feed comes out as two lines, so such names can't be
// compared this way.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Every line of the output as JSON; a line that doesn't parse fails the test.
std::vector<json> jsonLines(const std::string& output) {
  std::vector<json> objects;
  for (const std::string& line : linesOf(output)) {
    // With false as its last argument the parser doesn't throw but gives a discarded value, so a
    // bad line is named in the failure and the lines after it are still read.
    const json object = json::parse(line, nullptr, false);
    EXPECT_FALSE(object.is_discarded()) << line;
    objects.push_back(object);
  }
  // getline hides whether the last line was ended, so the line feed at the end of the output is
  // checked on the text itself. No output at all passes.
  EXPECT_TRUE(output.empty() || output.back() == '\n');
  return objects;
}

// Each character adds six bits, and a byte is taken off the top as soon as eight are there. For
// "/w==" the values are 63 and 48: twelve bits, of which the upper eight give 0xFF. Four zero bits
// are left over and dropped at the "=".
std::string fromBase64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    // Bits already given out move up and at last fall off the unsigned value. At most twelve
    // waiting bits count, and the mask below cuts away the older ones.
    bits = (bits << 6) | static_cast<unsigned>(alphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return bytes;
}

// A text field of an object as its bytes: from "KEY_bytes" where the text isn't UTF-8.
std::string bytesOf(const json& object, const std::string& key) {
  // The "_bytes" field goes first because the text beside it is only a readable form when the name
  // isn't UTF-8. Without it the key itself must be there: a const object can't gain one by being
  // asked for it.
  if (object.contains(key + "_bytes")) return fromBase64(object[key + "_bytes"]);
  return object[key];
}

// The names --json says are missing, built as a script would.
std::vector<std::string> missingNamesOf(const std::vector<json>& objects) {
  std::vector<std::string> names;
  for (const json& object : objects) {
    // The folder's own line has no gaps and no name parts to build from.
    if (object["type"] != "series") continue;
    const std::size_t width = object["width"];
    for (const json& gap : object["gaps"]) {
      // A gap is a pair of decimal strings with both ends in it: ["07","09"] gives 7, 8 and 9, and
      // ["0003","0003"] gives just 3. stoll reads the leading zeros as decimal, and the padding is
      // put back below.
      for (long long n = std::stoll(std::string(gap[0])); n <= std::stoll(std::string(gap[1]));
           ++n) {
        std::string digits = std::to_string(n);
        // Fills up to the series' width: 3 at width 4 becomes "0003". A number that has the width
        // or more stays as it is; without the test, the unsigned subtraction would wrap around for
        // a longer one.
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        names.push_back(bytesOf(object, "folder") + bytesOf(object, "before") + digits +
                        bytesOf(object, "after"));
      }
    }
  }
  return names;
}

}  // namespace

TEST(Answers, TellTheJpegsOfARawAndJpegShootFromItsRawFiles) {
  TempFolder folder;
  // Number 3 is there as CR2 but not as JPG, so only an answer that keeps the extensions apart can
  // find the gap.
  folder.addFiles({"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0004.JPG", "IMG_0005.JPG", "IMG_0001.CR2",
                   "IMG_0002.CR2", "IMG_0003.CR2", "IMG_0004.CR2", "IMG_0005.CR2", "notes.txt"});
  const std::string base = folder.withSeparator();
  const std::string path = folder.path().string();

  const BinaryRun missing = runBinary({"--missing", path});
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_EQ(missing.output, base + "IMG_0003.JPG\n");
  EXPECT_EQ(missing.errors, "");

  const BinaryRun answer = runBinary({"--json", path});
  EXPECT_EQ(answer.exitCode, 0);
  // The whole text is compared, so the order of the fields and of the series (CR2 before JPG) is
  // fixed too. "files" is 10, as it counts notes.txt beside the five CR2 and four JPG files. The
  // gap keeps its zeros, "0003", while "missing_frames" has a plain 3; "missing" is a string and
  // "present" a number.
  EXPECT_EQ(answer.output,
            "{\"type\":\"folder\",\"folder\":\"" + base +
                "\",\"files\":10,\"series\":2,\"incomplete\":1,\"missing\":\"1\","
                "\"expect\":null,\"empty_missing\":false}\n"
                "{\"type\":\"series\",\"folder\":\"" +
                base +
                "\",\"before\":\"IMG_\",\"after\":\".CR2\",\"width\":4,\"gaps\":[],"
                "\"first\":\"0001\",\"last\":\"0005\",\"present\":5,\"missing\":\"0\","
                "\"complete\":true,\"step\":1,\"pattern\":\"" +
                base + "IMG_####.CR2\",\"missing_frames\":\"\"}\n"
                "{\"type\":\"series\",\"folder\":\"" +
                base +
                "\",\"before\":\"IMG_\",\"after\":\".JPG\",\"width\":4,"
                "\"gaps\":[[\"0003\",\"0003\"]],\"first\":\"0001\",\"last\":\"0005\","
                "\"present\":4,\"missing\":\"1\",\"complete\":false,\"step\":1,\"pattern\":\"" +
                base + "IMG_####.JPG\",\"missing_frames\":\"3\"}\n");
  // The objects aren't needed here: the call is for the checks inside it, that each line parses
  // and that the last one is ended.
  jsonLines(answer.output);

  // The report keeps its form: the CR2 files fill the place of the missing JPEG there.
  const BinaryRun report = runBinary({path});
  EXPECT_EQ(report.output, "9 FILES BELONGING TO ONE OR MORE SEQUENCES IN 2 DEPTHS\n");
  const BinaryRun checked = runBinary({"--check", path});
  // The exit code comes from the series, not from the report's text: the report shows no gap here,
  // yet the missing JPEG still gives 3.
  EXPECT_EQ(checked.exitCode, 3);
  EXPECT_EQ(checked.output, report.output);
}

TEST(Answers, NameAMissingFileAtItsSeriesWidth) {
  TempFolder folder;
  // Several of these names hold more than one number, and only the last one changes within a
  // series. seq199 has five digits in its frame and seq00200 four, so each missing name must take
  // the width of its own series.
  folder.addFiles({"seq199_frame_00007.dpx", "seq199_frame_00009.dpx", "seq00200_frame_0001.dpx",
                   "seq00200_frame_0003.dpx", "shot_010_v002.1001.exr", "shot_010_v002.1003.exr",
                   "img1.png", "img2.png", "img10.png", "img12.png"});
  const std::string base = folder.withSeparator();
  const BinaryRun missing = runBinary({"--missing", folder.path().string()});
  EXPECT_EQ(missing.exitCode, 0);
  // An unpadded series gives its missing numbers without zeros. Series come in the report's
  // name order: seq199 before seq00200.
  std::string expected;
  // Numbers are ordered by value: img9 comes before img11, and seq199 before seq00200, although a
  // comparison of bytes would put "seq0" before "seq1".
  for (const char* name : {"img3.png", "img4.png", "img5.png", "img6.png", "img7.png", "img8.png",
                           "img9.png", "img11.png", "seq199_frame_00008.dpx",
                           "seq00200_frame_0002.dpx", "shot_010_v002.1002.exr"}) {
    expected += base + name + "\n";
  }
  EXPECT_EQ(missing.output, expected);
  const BinaryRun answer = runBinary({"--json", folder.path().string()});
  const std::vector<std::string> fromJson = missingNamesOf(jsonLines(answer.output));
  // Ties the two answers together: the names built from the JSON gaps must be the lines of
  // --missing, in the same order.
  EXPECT_EQ(fromJson, linesOf(missing.output));
}

TEST(Answers, CountTheFramesOfAnExpectedRange) {
  TempFolder folder;
  // Ninety frames less 1050 leaves 89 files, the count that "present" must show below.
  for (int frame = 1001; frame <= 1090; ++frame) {
    if (frame != 1050) folder.addFile("r." + std::to_string(frame) + ".exr");
  }
  // 0999 has four digits like the others and so joins their series. It makes 1000 a missing number
  // when no range is given, and lies outside the range when one is.
  folder.addFiles({"r.0999.exr", "thumb_1.jpg"});
  const std::string base = folder.withSeparator();
  const std::string path = folder.path().string();

  // The render stopped at 1090: without a range it looks complete but for 1000 and 1050.
  EXPECT_EQ(runBinary({"--missing", path}).output, base + "r.1000.exr\n" + base + "r.1050.exr\n");
  // The range works both ways: it drops 1000, which lies before it, and adds 1091 to 1100, which
  // lie after the last file. With 1050 that makes eleven missing names.
  const BinaryRun missing = runBinary({"--missing", "--expect", "1001-1100", path});
  EXPECT_EQ(missing.exitCode, 0);
  std::string expected = base + "r.1050.exr\n";
  for (int frame = 1091; frame <= 1100; ++frame) {
    expected += base + "r." + std::to_string(frame) + ".exr\n";
  }
  EXPECT_EQ(missing.output, expected);

  // The value is joined with "=" here and was an argument of its own above; both forms must be
  // read alike.
  const std::vector<json> objects =
      jsonLines(runBinary({"--json", "--expect=1001-1100", path}).output);
  ASSERT_EQ(objects.size(), 2u);  // the thumbnail holds no number of the range
  EXPECT_EQ(objects[0]["expect"], json::array({"1001", "1100"}));
  EXPECT_EQ(objects[0]["series"], 1);
  EXPECT_EQ(objects[0]["missing"], "11");
  EXPECT_EQ(objects[1]["gaps"], json::parse(R"([["1050","1050"],["1091","1100"]])"));
  // First, last and present speak only of files within the range: r.0999.exr is neither the first
  // nor counted. The last is the last file found, 1090, not the end of the range.
  EXPECT_EQ(objects[1]["first"], "1001");
  EXPECT_EQ(objects[1]["last"], "1090");
  EXPECT_EQ(objects[1]["present"], 89);

  // No series with a number in the range: nothing to answer.
  const BinaryRun none = runBinary({"--missing", "--expect", "2001-2100", path});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.output, "");
  EXPECT_EQ(none.errors, "gapwarden: No series has a number in 2001-2100\n");
}

TEST(Answers, CountEmptyFilesAsMissingOnlyWhenAsked) {
  TempFolder folder;
  // The odd frames get a byte and the even ones stay at zero bytes, so the two kinds of file
  // differ in size alone.
  addFullFiles(folder, {"f_0001.dpx", "f_0003.dpx", "f_0005.dpx"});
  folder.addFiles({"f_0002.dpx", "f_0004.dpx"});
  const std::string base = folder.withSeparator();
  const std::string path = folder.path().string();
  // Without the option a file of zero bytes is there like any other, and the series 1 to 5 is
  // complete.
  EXPECT_EQ(runBinary({"--missing", path}).output, "");
  const std::string empties = base + "f_0002.dpx\n" + base + "f_0004.dpx\n";
  EXPECT_EQ(runBinary({"--missing", "--empty-missing", path}).output, empties);
  // The files named by the shell's glob are asked for their sizes too.
  const BinaryRun named =
      runBinary({"--missing", "--empty-missing", base + "f_0001.dpx", base + "f_0002.dpx",
                 base + "f_0003.dpx", base + "f_0004.dpx", base + "f_0005.dpx"});
  EXPECT_EQ(named.output, empties);
  const std::vector<json> objects =
      jsonLines(runBinary({"--json", "--empty-missing", path}).output);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0]["empty_missing"], true);
  // The empty files leave the count of those present as well as joining the gaps: three of five
  // remain.
  EXPECT_EQ(objects[1]["present"], 3);
  EXPECT_EQ(objects[1]["gaps"], json::parse(R"([["0002","0002"],["0004","0004"]])"));
  // The same folder passes or fails on the option alone, so the exit code must follow what the
  // answer counts as missing.
  EXPECT_EQ(runBinary({"--check", path}).exitCode, 0);
  EXPECT_EQ(runBinary({"--check", "--empty-missing", path}).exitCode, 3);

  // A large folder's files are asked for their sizes on several threads, in batches.
  TempFolder large;
  std::string largeEmpties;
  for (int frame = 1; frame <= 5000; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "g_%05d.exr", frame);
    // Five frames are left empty: 997, 1994, 2991, 3988 and 4985. Frames 1 and 5000 have a byte,
    // so the empties all lie inside the series. The expected text grows in frame order, so sizes
    // that come in on several threads must not change the order of the answer.
    if (frame % 997 == 0) {
      large.addFile(name);
      largeEmpties += large.withSeparator() + name + "\n";
    } else {
      addFullFiles(large, {name});
    }
  }
  const BinaryRun many = runBinary({"--missing", "--empty-missing", large.path().string()});
  EXPECT_EQ(many.exitCode, 0);
  EXPECT_EQ(many.output, largeEmpties);
}

TEST(Answers, CheckGivesExitCodeThreeForAGap) {
  TempFolder folder;
  folder.addFiles({"gap/p1.jpg", "gap/p3.jpg", "full/p1.jpg", "full/p2.jpg"});
  const std::string base = folder.withSeparator();
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  // A gap gives 3 only with --check; without it the same folder ends with 0. The complete folder
  // holds p1 and p2, so --expect 1-3 turns it into one that misses p3.
  const Case cases[] = {
      {{"--check", base + "full"}, 0},
      {{"--check", base + "gap"}, 3},
      {{base + "gap"}, 0},
      {{"--check", "--missing", base + "gap"}, 3},
      {{"--check", "--json", base + "full"}, 0},
      {{"--check", "-ah", base + "gap"}, 3},
      {{"--check", "--expect", "1-3", base + "full"}, 3},
      // The highest code of the paths wins: a missing folder is 2, a gap 3.
      {{"--check", base + "full", base + "none"}, 2},
      {{"--check", base + "gap", base + "none"}, 3},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    // Puts the command line into the message of a failed check, as the cases share the one line
    // that runs them.
    SCOPED_TRACE(shown);
    EXPECT_EQ(runBinary(c.arguments).exitCode, c.exitCode);
  }
  // --check changes nothing of what is written.
  for (const char* answer : {"--missing", "--json", "-a"}) {
    // Compares the same answer with and without --check, so this holds whatever the form of the
    // answer is.
    SCOPED_TRACE(answer);
    EXPECT_EQ(runBinary({"--check", answer, base + "gap"}).output,
              runBinary({answer, base + "gap"}).output);
  }
}

// `gapwarden --check --missing renders/ > list && deploy` must not deploy after a reader that
// went away or a key: a cut answer exits 3 where it saw a gap, else 130.
TEST(Answers, NeverEndAsCompleteWhenTheirReaderGoesAway) {
  TempFolder folder;
  // About 3 MB of missing names: more than the pipe and the tool's buffer hold.
  folder.addFiles({"gap/f1.exr", "gap/f200000.exr", "full/g1.exr", "full/g2.exr"});
  const std::string gap = (folder.path() / "gap").string();
  const std::string full = (folder.path() / "full").string();
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  // What decides is whether --check was given and a gap was seen before the output ended. Without
  // --check a cut answer gives 130, even where a gap was seen, so that it can't pass for a whole
  // one.
  const Case cases[] = {
      {{"--check", "--missing", gap}, 3},
      {{"--missing", gap}, 130},
      {{"-r", "--missing", folder.path().string()}, 130},
      {{"-r", "--check", "--missing", folder.path().string()}, 3},
      // The reader went away before the second folder, but the first has a gap.
      {{"--check", "--missing", gap, full}, 3},
  };
  BinarySetup closedPipe;
  // Far less than the answer's length, so the tool still has names to write when its reader is
  // gone.
  closedPipe.readLimit = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
    const BinaryRun run = runBinary(c.arguments, closedPipe);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // The tool must end by itself: a process killed by the broken pipe's signal would have no exit
    // code of its own to give.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.errors, "");
  }
}

TEST(Answers, CarryEveryNameExactly) {
  TempFolder folder;
  // Some stems are valid UTF-8 with characters that JSON must escape, others hold bytes that are
  // not UTF-8 at all. The literal with "ber_" is in two parts because a hex escape takes every hex
  // digit after it, and "b" and "e" would be read as part of the byte before.
  const std::vector<std::string> stems = {"quote\"_",
                                          "back\\slash_",
                                          "tab\tand\nline_",
                                          "bell\x07_",
                                          "esc\x1b[31m_",
                                          "latin1 \xe9t\xe9_",
                                          "bad\xff\xfe_",
                                          "\xc3\xbc"
                                          "ber_",
                                          "c1\xc2\x85_"};
  // Numbers 1 and 3 give each stem a series of its own with the one gap 2.
  for (const std::string& stem : stems) folder.addFiles({stem + "1.txt", stem + "3.txt"});
  const std::string base = folder.withSeparator();
  const BinaryRun answer = runBinary({"--json", folder.path().string()});
  EXPECT_EQ(answer.exitCode, 0);
  const std::vector<json> objects = jsonLines(answer.output);
  // One line for the folder and one for each stem. The loop below starts at 1 to pass over the
  // folder's line.
  ASSERT_EQ(objects.size(), stems.size() + 1);
  std::vector<std::string> before;
  for (std::size_t i = 1; i < objects.size(); ++i) {
    EXPECT_EQ(bytesOf(objects[i], "folder"), base);
    EXPECT_EQ(bytesOf(objects[i], "after"), ".txt");
    before.push_back(bytesOf(objects[i], "before"));
    // The text field is there for every name, readable where the bytes aren't UTF-8.
    EXPECT_TRUE(objects[i]["before"].is_string());
  }
  // Both lists are sorted because only the exact bytes matter here, not the order in which the
  // series come.
  std::vector<std::string> sortedStems = stems;
  std::sort(sortedStems.begin(), sortedStems.end());
  std::sort(before.begin(), before.end());
  EXPECT_EQ(before, sortedStems);
  // Control characters never reach the JSON as they are: its only one is the line end.
  for (const char c : answer.output) {
    // The cast is needed where char is signed: a byte of 0x80 or more would be negative there and
    // fail the comparison.
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << static_cast<int>(c);
  }
  // These two bytes are U+0085, a control character that is valid UTF-8 and passes the check
  // above, so its raw form is looked for separately.
  EXPECT_EQ(answer.output.find("\xc2\x85"), std::string::npos);

  // --missing names each file with its exact bytes.
  const BinaryRun missing = runBinary({"--missing", folder.path().string()});
  // The expected text is built from the JSON and compared as a whole. Cutting the output into
  // lines would split the name that holds a line feed.
  std::vector<std::string> names = missingNamesOf(objects);
  std::string expected;
  for (const std::string& name : names) expected += name + "\n";
  EXPECT_EQ(missing.output, expected);
  // The two answers could agree and both be wrong, so two names are also looked for as literal
  // bytes, with their invalid bytes and their escape character unchanged.
  EXPECT_NE(missing.output.find(base + "bad\xff\xfe_2.txt\n"), std::string::npos);
  EXPECT_NE(missing.output.find(base + "esc\x1b[31m_2.txt\n"), std::string::npos);
}

TEST(Answers, AnswerEachPathOfTheCommandLine) {
  TempFolder folder;
  folder.addFiles({"a/x1.png", "a/x3.png", "b/y_01.tif", "b/y_04.tif", "c/notes.txt"});
  const std::string a = folder.withSeparator() + "a/";
  const std::string b = folder.withSeparator() + "b/";
  // The middle path has nothing to answer: it sets the exit code to 2 and gets a message, while
  // the paths before and after it are still answered, in the order typed.
  const BinaryRun missing = runBinary({"--missing", a, folder.withSeparator() + "c", b + "*.tif"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.output, a + "x2.png\n" + b + "y_02.tif\n" + b + "y_03.tif\n");
  EXPECT_EQ(missing.errors, "gapwarden: Files do not belong to any sequence in \"" +
                                folder.withSeparator() + "c/\"\n");

  const std::vector<json> objects = jsonLines(runBinary({"--json", a, b}).output);
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objects[0]["type"], "folder");
  EXPECT_EQ(objects[0]["folder"], a);
  EXPECT_EQ(objects[1]["folder"], a);
  EXPECT_EQ(objects[2]["type"], "folder");
  EXPECT_EQ(objects[2]["folder"], b);
  // Two missing numbers in a row make one pair with its two ends, not two pairs.
  EXPECT_EQ(objects[3]["gaps"], json::parse(R"([["02","03"]])"));
}

TEST(Answers, AreInTheHelp) {
  const BinaryRun help = runBinary({"--help"});
  // The spaces are part of what is looked for, so the indent of the options and the gap before
  // their descriptions are checked as well.
  for (const char* line : {"      --missing             write the names of the missing files",
                           "      --json                ", "      --check               ",
                           "      --expect FRAMES       ", "      --empty-missing       ",
                           "      --frames              ", "      --pattern-style STYLE  ",
                           "      --step N              ",
                           "  gapwarden --check --missing --expect 1001-1100 renders/",
                           "  3  with --check: a series misses a file\n"}) {
    EXPECT_NE(help.output.find(line), std::string::npos) << line;
  }
}

TEST(Answers, RefuseOptionsThatDontGoTogether) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The path is a real folder in nearly every case, so that the options are what is refused. The
  // "=" form lets a value begin with "-", and the last case ends before its value. A message may
  // name the short form of what was typed: --html-page is answered with -h.
  const Case cases[] = {
      {{"--missing", "--json", "/tmp"},
       "--missing and --json can't be combined: choose one answer"},
      {{"--json", "-h", "/tmp"}, "--json replaces the report: it can't be combined with -h"},
      {{"--missing", "--html-page", "/tmp"},
       "--missing replaces the report: it can't be combined with -h"},
      {{"-a", "--json", "/tmp"}, "--json replaces the report: it can't be combined with -a"},
      {{"--expect", "1-10", "/tmp"},
       "--expect changes what --missing, --json and --check answer; the report shows the files "
       "as they are"},
      {{"--empty-missing", "-a", "/tmp"},
       "--empty-missing changes what --missing, --json and --check answer; the report shows the "
       "files as they are"},
      {{"--check", "--expect", "100-1", "/tmp"},
       "--expect 100-1: the first number is larger than the last"},
      {{"--json", "--expect", "abc", "/tmp"},
       "--expect takes FIRST-LAST, two numbers such as 1001-1100, not \"abc\""},
      {{"--json", "--expect=-5", "/tmp"},
       "--expect takes FIRST-LAST, two numbers such as 1001-1100, not \"-5\""},
      {{"--json", "--expect", "1-5", "--expect", "1-6", "/tmp"},
       "--expect is given twice, with \"1-5\" and \"1-6\""},
      {{"--json", "--expect"}, "--expect needs a value"},
  };
  for (const Case& c : cases) expectRefusal(c.arguments, c.message);
}

// The guide's Python script, run on a folder as it stands there: it prints each missing
// name, exact bytes and all, on a line of its own.
TEST(Answers, TheGuidesPythonScriptPrintsTheMissingNames) {
  // A machine without Python fails the test, so that the guide's script never goes unchecked
  // without notice.
  if (!hasProgram("python3")) FAIL() << "python3 is missing (apt-get install python3)";
  std::ifstream readme(std::string(GAPWARDEN_SOURCE_DIR) + "/doc/guide.md");
  std::string script;
  bool inside = false;
  // The order of the three tests keeps both fence lines out of the script: the end is looked for
  // before a line is copied, and the beginning only after. The break leaves the loop at the end of
  // the first Python block.
  for (std::string line; std::getline(readme, line);) {
    if (inside && line == "```") break;
    if (inside) script += line + "\n";
    if (line == "```python") inside = true;
  }
  // Must hold before the replacements below: replace throws when find gives npos. It also stops
  // the test when the guide couldn't be opened, as the script is then empty.
  ASSERT_NE(script.find("\"renders/\""), std::string::npos) << script;
  TempFolder folder;
  // The byte 0xE9 alone isn't UTF-8, so the script prints this name right only if it works with
  // the bytes and not with the readable text.
  folder.addFiles({"renders/shot.1001.exr", "renders/shot.1004.exr", "renders/caf\xe9_1.png",
                   "renders/caf\xe9_3.png"});
  const std::string renders = folder.withSeparator() + "renders/";
  using Replacement = std::pair<std::string, std::string>;
  // Each search has the quotes in it, so only the string literal is exchanged and not the same
  // word elsewhere in the script. Only its first place is changed.
  for (const auto& [typed, meant] : {Replacement{"\"gapwarden\"", "\"" GAPWARDEN_BINARY "\""},
                                     Replacement{"\"renders/\"", "\"" + renders + "\""}}) {
    script.replace(script.find(typed), typed.size(), meant);
  }
  // The temporary stream is closed at the end of the statement, so the script is whole on the disk
  // before Python opens it.
  std::ofstream(folder.path() / "script.py") << script;
  const CommandRun run = runCommand("python3 '" + (folder.path() / "script.py").string() + "'");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, renders + "caf\xe9_2.png\n" + renders + "shot.1002.exr\n" + renders +
                            "shot.1003.exr\n");
}
