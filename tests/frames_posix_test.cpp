// The answers of a render pipeline from the real binary on real folders: --frames and its
// pattern styles, the steps of --step and --expect, --expect with a frame list, and the JSON's
// step, pattern and missing_frames read back with a real JSON parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace {

using nlohmann::json;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // The line feed that ends the last line starts no empty line after it, so the number of lines
  // can be compared with the number of series.
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string padded(unsigned long long number, std::size_t width) {
  std::string digits = std::to_string(number);
  // Digits are added but never cut: 10001 in a width of 4 stays 10001. The comparison also keeps
  // the unsigned subtraction from wrapping.
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// The frames of a frame list, read as a render manager reads them.
std::vector<unsigned long long> framesOf(const std::string& list) {
  std::vector<unsigned long long> frames;
  std::istringstream terms(list);
  for (std::string term; std::getline(terms, term, ',');) {
    const std::size_t dash = term.find('-');
    const std::size_t times = term.find('x');
    // Without a dash, substr gets npos as its length and takes the whole term. With one,
    // std::stoull stops at the first character that is no digit, so the "1100x2" after the dash
    // below reads as 1100. Numbers must fit 64 bits here, so the test with thirty digits compares
    // text instead.
    const unsigned long long first = std::stoull(term.substr(0, dash));
    const unsigned long long last =
        dash == std::string::npos ? first : std::stoull(term.substr(dash + 1));
    const unsigned long long step =
        times == std::string::npos ? 1 : std::stoull(term.substr(times + 1));
    EXPECT_LE(first, last) << term;
    for (unsigned long long frame = first; frame <= last; frame += step) frames.push_back(frame);
  }
  return frames;
}

// The names a line of --frames stands for: its pattern's run of "#" replaced by each frame.
std::vector<std::string> namesOfFrameLine(const std::string& line) {
  // The last space is the separator: a frame list holds none, but the folder's path may. A
  // complete series' empty list still has its space before it.
  const std::size_t space = line.rfind(' ');
  const std::string pattern = line.substr(0, space);
  // Searches from the back, so that a "#" earlier in the path is not taken for the frame's place.
  // In a_2_###.exr end is 7 and start is 4, which gives a width of 3: frame 12 becomes
  // a_2_012.exr.
  const std::size_t end = pattern.find_last_of('#') + 1;
  const std::size_t start = pattern.find_last_not_of('#', end - 1) + 1;
  std::vector<std::string> names;
  for (const unsigned long long frame : framesOf(line.substr(space + 1))) {
    names.push_back(pattern.substr(0, start) + padded(frame, end - start) + pattern.substr(end));
  }
  return names;
}

std::vector<std::string> namesOfFrames(const std::string& output) {
  std::vector<std::string> names;
  for (const std::string& line : linesOf(output)) {
    for (std::string& name : namesOfFrameLine(line)) names.push_back(std::move(name));
  }
  return names;
}

// Adds the frames from first to last, both included where the step reaches them, except those in
// left. The numbers get no padding, so the callers start at 1001 to have four digits throughout.
void addFrames(const TempFolder& folder, const std::string& before, const std::string& after,
               int first, int last, int step, std::set<int> left = {}) {
  for (int frame = first; frame <= last; frame += step) {
    if (!left.contains(frame)) folder.addFile(before + std::to_string(frame) + after);
  }
}

}  // namespace

TEST(Frames, WriteEachIncompleteSeriesAsAPatternAndAFrameList) {
  TempFolder folder;
  addFrames(folder, "shot_010_v002.", ".exr", 1001, 1090, 1, {1017, 1042});
  addFrames(folder, "shot_020_v001.", ".exr", 1001, 1010, 1);
  const std::string base = folder.withSeparator();
  const std::string path = folder.path().string();

  // The expected range reaches past the files of both series, so the numbers up to 1100 count as
  // missing too: 1091-1100 in the first and 1011-1100 in the second. Without --check, gaps leave
  // the exit code at 0.
  const BinaryRun frames = runBinary({"--frames", "--expect", "1001-1100", path});
  EXPECT_EQ(frames.exitCode, 0);
  EXPECT_EQ(frames.output, base + "shot_010_v002.####.exr 1017,1042,1091-1100\n" + base +
                               "shot_020_v001.####.exr 1011-1100\n");
  EXPECT_EQ(frames.errors, "");
  // With -a the complete series too, with an empty list; --check as with every answer.
  const BinaryRun all = runBinary({"--frames", "-a", "--check", path});
  // The code 3 comes from --check finding the gaps of the first series; -a only adds the line of
  // the complete one.
  EXPECT_EQ(all.exitCode, 3);
  EXPECT_EQ(all.output,
            base + "shot_010_v002.####.exr 1017,1042\n" + base + "shot_020_v001.####.exr \n");
  const BinaryRun complete = runBinary({"--frames", "--check", base + "shot_020_v001.*"});
  EXPECT_EQ(complete.exitCode, 0);
  EXPECT_EQ(complete.output, "");
}

TEST(Frames, WriteThePatternInTheStyleAsked) {
  TempFolder folder;
  // Padded, unpadded, and of mixed widths (the shortest is the series' width).
  folder.addFiles({"p.0001.exr", "p.0003.exr", "img1.png", "img2.png", "img10.png", "img12.png",
                   "f_0998.dpx", "f_1000.dpx", "f_10001.dpx"});
  const std::string base = folder.withSeparator();
  struct Case {
    const char* style;
    const char* dpx;
    const char* png;
    const char* exr;
  };
  // In the order of the output, which is by name: f_, img, p. The series f_ has 998, 1000 and
  // 10001, so 999 and 1001-10000 are missing, and its shortest number gives the width 4. The
  // series img has a width of 1, for which printf takes a plain %d.
  const Case cases[] = {
      {"hash", "f_####.dpx", "img#.png", "p.####.exr"},
      {"printf", "f_%04d.dpx", "img%d.png", "p.%04d.exr"},
      {"at", "f_@@@@.dpx", "img@.png", "p.@@@@.exr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    const BinaryRun run =
        runBinary({"--frames", "--pattern-style", c.style, folder.path().string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, base + c.dpx + " 999,1001-10000\n" + base + c.png + " 3-9,11\n" + base +
                              c.exr + " 2\n");
  }
  // The style is hash when none is given, and an option's value may also follow an equals sign.
  EXPECT_EQ(runBinary({"--frames", folder.path().string()}).output,
            runBinary({"--frames", "--pattern-style=hash", folder.path().string()}).output);
}

TEST(Frames, CheckARenderOnTwos) {
  TempFolder folder;
  addFrames(folder, "twos.", ".exr", 1001, 1099, 2);
  addFrames(folder, "miss.", ".exr", 1001, 1099, 2, {1051});
  folder.addFile("miss.1052.exr");  // a frame off the step: neither present nor missing
  const std::string base = folder.withSeparator();
  const std::string path = folder.path().string();

  // Without a step every other frame is missing.
  EXPECT_EQ(runBinary({"--frames", base + "twos.*"}).output, base + "twos.####.exr 1002-1098x2\n");
  // Both options ask for the same numbers: 1001-1100x2 stops at 1099, the last file of each
  // series. The runs below must therefore give the same answers for both.
  for (const std::vector<std::string>& step :
       {std::vector<std::string>{"--step", "2"}, {"--expect", "1001-1100x2"}}) {
    SCOPED_TRACE(step[1]);
    std::vector<std::string> arguments = {"--check", "--frames"};
    arguments.insert(arguments.end(), step.begin(), step.end());
    arguments.push_back(base + "twos.*");
    const BinaryRun twos = runBinary(arguments);
    EXPECT_EQ(twos.exitCode, 0);
    EXPECT_EQ(twos.output, "");
    // The same arguments are reused by position: the path is last and the answer asked for is at
    // index 1, after --check. The step's two arguments stay between them.
    arguments.back() = path;
    arguments[1] = "--missing";
    const BinaryRun missing = runBinary(arguments);
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_EQ(missing.output, base + "miss.1051.exr\n");
    arguments.push_back("-a");
    // On reverse iterators this moves the last argument, -a, to the front and shifts the others up
    // by one. The answer asked for is therefore at index 2 in the next line, no longer at 1.
    std::rotate(arguments.rbegin(), arguments.rbegin() + 1, arguments.rend());
    arguments[2] = "--frames";
    EXPECT_EQ(runBinary(arguments).output,
              base + "miss.####.exr 1051\n" + base + "twos.####.exr \n");
    // The report beside --check shows the files as they are.
    const BinaryRun report = runBinary({"--check", step[0], step[1], path});
    EXPECT_EQ(report.exitCode, 3);
    EXPECT_EQ(report.output, runBinary({path}).output);
  }

  // One line for the folder, then one for each series by name: miss before twos.
  const std::vector<std::string> lines = linesOf(runBinary({"--json", "--step", "2", path}).output);
  ASSERT_EQ(lines.size(), 3u);
  const json miss = json::parse(lines[1]);
  EXPECT_EQ(miss["step"], 2);
  EXPECT_EQ(miss["pattern"], base + "miss.####.exr");
  // A gap is its first number, its last number and its step. The numbers are strings because many
  // JSON readers keep numbers as doubles, which are exact only up to 2^53.
  EXPECT_EQ(miss["gaps"], json::parse(R"([["1051","1051",2]])"));
  EXPECT_EQ(miss["missing_frames"], "1051");
  EXPECT_EQ(miss["present"], 49);  // 1052 is not counted
  EXPECT_EQ(miss["missing"], "1");
  EXPECT_EQ(miss["first"], "1001");
  EXPECT_EQ(miss["last"], "1099");
  const json twos = json::parse(lines[2]);
  EXPECT_EQ(twos["complete"], true);
  EXPECT_EQ(twos["missing_frames"], "");
}

TEST(Frames, ExpectAFrameListWithHoldsAndCuts) {
  TempFolder folder;
  addFrames(folder, "r.", ".exr", 1001, 1090, 1, {1017, 1042});
  const std::string base = folder.withSeparator();
  const std::string path = folder.path().string();

  // The terms may come in any order, and 1051 to 1059, which lie between them, are not asked for.
  const BinaryRun frames = runBinary({"--frames", "--expect", "1060-1100,1001-1050", path});
  EXPECT_EQ(frames.output, base + "r.####.exr 1017,1042,1091-1100\n");
  // The first range asks for 1001, 1003 ... 1019 and so for the missing 1017. The second asks for
  // 1021, 1025 ... 1097: 1042 is not among these, and past the last file, 1090, it has only 1093
  // and 1097.
  const BinaryRun steps = runBinary({"--frames", "--expect", "1001-1020x2,1021-1100x4", path});
  EXPECT_EQ(steps.output, base + "r.####.exr 1017,1093,1097\n");

  const std::vector<std::string> lines =
      linesOf(runBinary({"--json", "--expect", "1001-1020x2,1021-1100x4", path}).output);
  ASSERT_EQ(lines.size(), 2u);
  const json folderObject = json::parse(lines[0]);
  // The end is the last number the step reaches, 1097, not the 1100 that was typed.
  EXPECT_EQ(folderObject["expect"], json::array({"1001", "1097"}));
  const json series = json::parse(lines[1]);
  EXPECT_TRUE(series["step"].is_null());  // the ranges mix steps: each gap carries its own
  EXPECT_EQ(series["gaps"], json::parse(R"([["1017","1017",2],["1093","1097",4]])"));
  EXPECT_EQ(series["missing_frames"], "1017,1093,1097");
  EXPECT_EQ(series["missing"], "3");
  // The first range has 10 numbers. The second has 20, of which 1093 and 1097 are missing, leaving
  // 18. The last 1 is the missing 1017.
  EXPECT_EQ(series["present"], 10 + 18 - 1);

  // Every file's number is above 20, so no series is left to answer for: the run ends with 2 and
  // repeats the list as it was typed.
  const BinaryRun none = runBinary({"--frames", "--expect", "1-10x3,20", path});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.errors, "gapwarden: No series has a number in 1-10x3,20\n");
}

TEST(Frames, KeepNumbersOfThirtyDigitsExact) {
  TempFolder folder;
  const std::string high = "1234567890123456789012345678";
  // Thirty digits are far beyond 64 bits, which hold at most twenty, and the numbers differ only
  // in their last digit: any rounding would merge them or move the gaps.
  folder.addFiles({"id_" + high + "00.dat", "id_" + high + "03.dat", "id_" + high + "09.dat"});
  const std::string base = folder.withSeparator();
  const BinaryRun frames = runBinary({"--frames", folder.path().string()});
  EXPECT_EQ(frames.output, base + "id_" + std::string(30, '#') + ".dat " + high + "01," + high +
                               "02," + high + "04-" + high + "08\n");
  // Steps of 3 from the number ending in 00 reach those ending in 03, 06 and 09, and only 06 has
  // no file.
  const BinaryRun stepped = runBinary({"--frames", "--step", "3", folder.path().string()});
  EXPECT_EQ(stepped.output, base + "id_" + std::string(30, '#') + ".dat " + high + "06\n");
}

// Whatever the folder, the frame lists of --frames name exactly the files --missing names, in
// the same order; and the JSON's lists are the same as those of --frames.
TEST(Frames, NameTheFilesThatMissingNamesOnRandomFolders) {
  // The standard fixes the output of this generator for a given seed. Taking the remainder, rather
  // than a library distribution whose results may differ, makes the same folders everywhere.
  std::mt19937 random(2027);
  const auto below = [&random](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  const char* befores[] = {"a_", "shot.", "IMG_", "x", "v2_f"};
  const char* afters[] = {".exr", ".jpg", "", "_left.png"};
  for (int round = 0; round < 40; ++round) {
    TempFolder folder;
    std::ostringstream made;
    for (int s = 1 + below(3); s > 0; --s) {
      // The counter keeps the series of a folder apart even when they draw the same texts, and the
      // "_" after it keeps its digits from joining the frame's number.
      const std::string before = std::string(befores[below(5)]) + std::to_string(s) + "_";
      const std::string after = afters[below(4)];
      const int width = 1 + below(5);
      const int density = 1 + below(9);
      const int step = below(3) == 0 ? 2 : 1;
      int frame = below(30);
      for (int n = 2 + below(60); n > 0; --n, frame += step) {
        // Each frame is kept with a chance of density in ten, from 1 to 9. The loop's own step
        // still moves frame on when one is skipped, which is what leaves the gap.
        if (below(10) >= density) continue;
        // Now and then a name without the padding.
        const std::string digits =
            below(8) == 0 ? std::to_string(frame)
                          : padded(static_cast<unsigned>(frame), static_cast<std::size_t>(width));
        folder.addFile(before + digits + after);
        made << before + digits + after << ' ';
      }
    }
    const std::string path = folder.path().string();
    std::vector<std::vector<std::string>> options = {
        {}, {"--step", "2"}, {"--expect", "10-40"}, {"--expect", "3-20x3,25,30-70x2"}};
    for (const std::vector<std::string>& option : options) {
      // The options may be empty, so their elements are read only after that check.
      SCOPED_TRACE(made.str() + (option.empty() ? "" : option[0] + " " + option[1]));
      std::vector<std::string> arguments = option;
      // Placed first so that the runs below can swap the answer at index 0 and keep everything
      // else the same.
      arguments.insert(arguments.begin(), "--missing");
      arguments.push_back(path);
      const BinaryRun missing = runBinary(arguments);
      arguments[0] = "--frames";
      const BinaryRun frames = runBinary(arguments);
      // Compared with each other and not with a fixed code, as a random folder may have no series
      // with a number in the expected ranges.
      EXPECT_EQ(frames.exitCode, missing.exitCode);
      EXPECT_EQ(namesOfFrames(frames.output), linesOf(missing.output));
      arguments[0] = "--json";
      std::string fromJson;
      for (const std::string& line : linesOf(runBinary(arguments).output)) {
        const json object = json::parse(line);
        // The type is tested first because only then is "complete" sure to be there: reading an
        // absent key of a const object is undefined in this JSON library. Complete series are left
        // out, as --frames does without -a.
        if (object["type"] == "series" && object["complete"] == false) {
          fromJson +=
              std::string(object["pattern"]) + " " + std::string(object["missing_frames"]) + "\n";
        }
      }
      EXPECT_EQ(fromJson, frames.output);
    }
  }
}

// A frame list too long to hold is written from a second reading of the series.
TEST(Frames, WriteALongFrameListInTheJsonAsInTheirLines) {
  TempFolder folder;
  // The distance between files goes 2, 3, 4 and round again: 0, 2, 5, 9, 11. The gaps are thus 1,
  // then 3 to 4, then 6 to 8, and no single step can join them into a short list.
  for (int frame = 0, run = 0; frame < 30000; frame += 2 + run % 3, ++run) {
    // The stream is a temporary, closed at the end of the statement, so the roughly 10,000 empty
    // files don't use up the open file handles.
    std::ofstream(folder.path() / ("f_" + std::to_string(frame) + ".tif"));
  }
  const std::string path = folder.path().string();
  const std::string frames = runBinary({"--frames", path}).output;
  // Stops the test if the list is too short, since the comparison below would then pass without
  // reaching the case it is for.
  ASSERT_GT(frames.size(), 80000u);  // longer than the JSON holds
  const std::vector<std::string> lines = linesOf(runBinary({"--json", path}).output);
  ASSERT_EQ(lines.size(), 2u);
  const json series = json::parse(lines[1]);
  EXPECT_EQ(std::string(series["pattern"]) + " " + std::string(series["missing_frames"]) + "\n",
            frames);
  EXPECT_EQ(namesOfFrames(frames), linesOf(runBinary({"--missing", path}).output));
}
