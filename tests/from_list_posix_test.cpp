// The real binary on lists of paths (--from): the same bytes as on the folders the list was
// made from, the line ends and formats of the usual listing commands, and lists that are bad,
// cut short or can't be read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

BinaryRun runWithList(const std::vector<std::string>& arguments, const std::string& list,
                      const std::string& workingFolder = {}) {
  BinarySetup setup;
  setup.input = Stream::pipe;
  setup.inputText = list;
  setup.workingFolder = workingFolder;
  return runBinary(arguments, setup);
}

// Every path under the folder, as find prints it, the last first: the order of a list must
// not matter. The folders' own lines end with a separator, as rclone lsf writes them.
std::vector<std::string> pathsUnder(const fs::path& root) {
  std::vector<std::string> paths;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    paths.push_back(entry.path().string() + (entry.is_directory() ? "/" : ""));
  }
  std::sort(paths.rbegin(), paths.rend());
  return paths;
}

std::string joined(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += end;
  }
  return text;
}

void expectSameRun(const BinaryRun& fromList, const BinaryRun& fromFolders) {
  EXPECT_EQ(fromList.output, fromFolders.output);
  EXPECT_EQ(fromList.errors, fromFolders.errors);
  EXPECT_EQ(fromList.exitCode, fromFolders.exitCode);
}

}  // namespace

TEST(ListBinary, GivesTheBytesOfTheFoldersItWasMadeFrom) {
  TempFolder folder;
  folder.addFiles({"shots/t1.dat", "shots/t3.dat", "shots/a/f1.exr", "shots/a/f2.exr",
                   "shots/a/f4.exr", "shots/a/.f3.exr", "shots/a/notes.txt", "shots/a&<b>/w1.gif",
                   "shots/a&<b>/w3.gif", "shots/B/x1.jpg", "shots/B/X2.JPG", "shots/B/x4.jpg",
                   "shots/b2/y8.png", "shots/b2/y10.png", "shots/docs/readme.txt",
                   "shots/esc\x1b[1m/z1.tif", "shots/esc\x1b[1m/z3.tif"});
  const std::string shots = folder.withSeparator() + "shots/";
  // The folders in path order: a folder before those in it, names without regard to case.
  const std::vector<std::string> folders = {
      shots,         shots + "a/",    shots + "a&<b>/",     shots + "B/",
      shots + "b2/", shots + "docs/", shots + "esc\x1b[1m/"};
  const std::vector<std::string> paths = pathsUnder(shots);
  for (const std::vector<std::string>& options : {std::vector<std::string>{},
                                                  {"-a"},
                                                  {"-h"},
                                                  {"-a", "-h"},
                                                  {"--missing"},
                                                  {"--json"},
                                                  {"--check", "-a"},
                                                  {"--check", "--missing", "--expect", "1-12"}}) {
    std::vector<std::string> folderRun = options;
    folderRun.insert(folderRun.end(), folders.begin(), folders.end());
    const BinaryRun expected = runBinary(folderRun);
    // docs/ holds no sequence; --check finds gaps.
    ASSERT_EQ(expected.exitCode, !options.empty() && options.front() == "--check" ? 3 : 2)
        << expected.errors;
    ASSERT_NE(expected.output.find(shots + "esc"), std::string::npos) << expected.output;

    std::vector<std::string> listRun = options;
    listRun.insert(listRun.end(), {"--from", "-"});
    SCOPED_TRACE(joined(options, " ") + "lines");
    expectSameRun(runWithList(listRun, joined(paths, "\n")), expected);
    SCOPED_TRACE("CR LF");
    expectSameRun(runWithList(listRun, joined(paths, "\r\n")), expected);
    SCOPED_TRACE("NUL");
    listRun.push_back("-0");
    expectSameRun(runWithList(listRun, joined(paths, std::string_view("\0", 1))), expected);
  }

  // With -r, the list's folders are reported as the tree's (all of them hold files here).
  for (const std::vector<std::string>& options : {std::vector<std::string>{"-r"},
                                                  {"-r", "-a"},
                                                  {"-r", "-h"},
                                                  {"-r", "--missing"},
                                                  {"-r", "--json"},
                                                  {"-r", "--check"}}) {
    std::vector<std::string> treeRun = options;
    treeRun.push_back(shots);
    const BinaryRun expected = runBinary(treeRun);
    ASSERT_NE(expected.output.find(shots + "esc"), std::string::npos) << expected.output;
    std::vector<std::string> listRun = options;
    listRun.insert(listRun.end(), {"--from", "-"});
    SCOPED_TRACE(joined(options, " ") + "as a tree");
    expectSameRun(runWithList(listRun, joined(paths, "\n")), expected);
  }

  // A writer slower than the waits between looks at the keyboard: no byte is lost.
  BinarySetup slow;
  slow.input = Stream::pipe;
  slow.inputText = joined(paths, "\n");
  slow.inputPiece = 64;
  slow.inputPauseMilliseconds = 30;
  expectSameRun(runBinary({"--from", "-"}, slow), runBinary(folders));

  // A pattern filters the names as a folder's pattern does, and a list can be a file.
  const std::string listFile = folder.withSeparator() + "list.txt";
  std::ofstream(listFile) << joined(paths, "\n");
  expectSameRun(runBinary({"--from", listFile, "--match", "*.jpg"}),
                runBinary({shots + "B/*.jpg"}));
}

TEST(ListBinary, KeepsLineFeedsInNulSeparatedNames) {
  TempFolder folder;
  folder.addFiles({"n/line\nbreak1.jpg", "n/line\nbreak3.jpg"});
  const std::string list = joined(pathsUnder(folder.path() / "n"), std::string_view("\0", 1));
  const BinaryRun fromList = runWithList({"--from", "-", "--null"}, list);
  expectSameRun(fromList, runBinary({folder.withSeparator() + "n"}));
  EXPECT_NE(fromList.output.find("/n/line?break1[2]3.jpg  (1/3 missing)\n"), std::string::npos)
      << fromList.output;
}

TEST(ListBinary, ReadsTheListsOfTheUsualCommands) {
  struct Case {
    std::vector<std::string> arguments;
    std::string list;
    std::string output;
  };
  const std::string header =
      "3 FILES BELONGING TO ONE OR MORE SEQUENCES\n"
      "- 1 sequence:   [red]=missing\n";
  const Case cases[] = {
      {{"--from", "-", "--from-format", "s3ls"},  // aws s3 ls --recursive s3://bucket/renders/
       "2024-06-01 12:00:01      10240 renders/sq010/frame_0001.exr\n"
       "2024-06-01 12:00:02      10240 renders/sq010/frame_0002.exr\n"
       "2024-06-01 12:00:03          0 renders/sq010/\n"
       "2024-06-01 12:00:04    1.2 KiB renders/sq010/frame_0004.exr\n",
       header + "renders/sq010/frame_1..2[3]4.exr  (1/4 missing)\n\n"},
      {{"--from", "-", "--from-format=url"},  // gsutil ls -r gs://bucket/renders
       "gs://bucket/renders/:\n"
       "gs://bucket/renders/sq010/:\n"
       "gs://bucket/renders/sq010/frame_0001.exr\n"
       "gs://bucket/renders/sq010/frame_0002.exr\n"
       "gs://bucket/renders/sq010/frame_0004.exr\n",
       header + "gs://bucket/renders/sq010/frame_1..2[3]4.exr  (1/4 missing)\n\n"},
      {{"--from", "-"},  // rclone lsf -R remote:renders
       "sq010/\nsq010/frame_0001.exr\nsq010/frame_0002.exr\nsq010/frame_0004.exr\n",
       header + "sq010/frame_1..2[3]4.exr  (1/4 missing)\n\n"},
      {{"--from", "-"},  // paths without a folder belong to the current one
       "frame_0001.exr\nframe_0002.exr\nframe_0004.exr\n",
       header + "./frame_1..2[3]4.exr  (1/4 missing)\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const BinaryRun run = runWithList(c.arguments, c.list);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, "");
  }
}

TEST(ListBinary, NamesBadLinesAndReportsTheRest) {
  const std::string withNul = "a/f1.jpg\n" + std::string(5000, 'x') + "\n" +
                              std::string("a/f2\0.jpg", 9) + "\r\na/f4.jpg\n";
  const BinaryRun run = runWithList({"--from", "-"}, withNul);
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.output,
            "2 FILES BELONGING TO ONE OR MORE SEQUENCES\n"
            "- 1 sequence:   [red]=missing\n"
            "a/f1[2-3]4.jpg  (2/4 missing)\n\n");
  EXPECT_EQ(run.errors,
            "gapwarden: Error: line 2 of standard input skipped: longer than 4096 bytes\n"
            "gapwarden: Error: line 3 of standard input skipped: it holds a NUL byte: use -0 "
            "(--null) for paths that end with NUL\n");

  // A list in another format than the one given: the first ten lines are named.
  std::string plain;
  for (int i = 1; i <= 12; ++i) plain += "a/f" + std::to_string(i) + ".jpg\n";
  const BinaryRun wrongFormat = runWithList({"--from", "-", "--from-format", "s3ls"}, plain);
  EXPECT_EQ(wrongFormat.exitCode, 4);
  EXPECT_EQ(wrongFormat.output, "");
  std::string expected;
  for (int i = 1; i <= 10; ++i) {
    expected += "gapwarden: Error: line " + std::to_string(i) +
                " of standard input skipped: not a line of aws s3 ls\n";
  }
  expected +=
      "gapwarden: Error: 2 more lines of standard input skipped\n"
      "gapwarden: No files found in standard input\n";
  EXPECT_EQ(wrongFormat.errors, expected);
}

TEST(ListBinary, SaysWhichOptionAListInAnotherFormatNeeds) {
  // aws s3 ls read as plain paths would give a report per date, the dates in the names.
  std::string s3;
  for (int i = 1; i <= 20; ++i) {
    if (i == 7) continue;
    s3 += "2024-06-0" + std::to_string(1 + i % 9) + " 12:34:56       1234 renders/f" +
          std::to_string(i) + ".exr\n";
  }
  const BinaryRun plain = runWithList({"--from", "-"}, "                           PRE renders/\n" + s3);
  EXPECT_EQ(plain.exitCode, 4);
  EXPECT_EQ(plain.output, "");
  EXPECT_EQ(plain.errors, "gapwarden: Error: standard input looks like a listing of aws s3 ls: "
                          "read it with --from-format s3ls\n");
  const BinaryRun asS3 = runWithList({"--from", "-", "--from-format", "s3ls"}, s3);
  EXPECT_EQ(asS3.exitCode, 0);
  EXPECT_NE(asS3.output.find("renders/f01..06[07]08..20.exr  (1/20 missing)"), std::string::npos)
      << asS3.output;
  // A few such lines among plain paths are names like any other.
  const BinaryRun mostlyPlain =
      runWithList({"--from", "-"}, "a/f1.jpg\na/f3.jpg\n2024-06-01 12:34:56 1 a/f5.jpg\n");
  EXPECT_EQ(mostlyPlain.exitCode, 0);

  // Paths that end with NUL, read without -0: one line, and the message names the option.
  std::string print0;
  for (int i = 1; i <= 400; ++i) print0 += "renders/f" + std::to_string(i) + ".exr" + '\0';
  const BinaryRun nul = runWithList({"--from", "-"}, print0);
  EXPECT_EQ(nul.exitCode, 4);
  EXPECT_EQ(nul.errors, "gapwarden: Error: line 1 of standard input skipped: it holds a NUL byte: "
                        "use -0 (--null) for paths that end with NUL\n"
                        "gapwarden: No files found in standard input\n");
}

TEST(ListBinary, TakesAnUnfinishedLastLineAndFailsWhereTheListCantBeRead) {
  // A writer that stops inside a line: what it wrote of the line is a path.
  const BinaryRun cut = runWithList({"--from", "-", "-a"}, "a/f1.jpg\na/f2.jpg\na/f4.jpg");
  EXPECT_EQ(cut.exitCode, 0);
  EXPECT_EQ(cut.output,
            "3 FILES BELONGING TO ONE OR MORE SEQUENCES\n"
            "- 1 sequence:   [red]=missing\n"
            "a/f1..2[3]4.jpg  (1/4 missing)\n\n");

  TempFolder folder;
  const std::string quotedFolder = "\"" + folder.path().string() + "\"";
  struct Case {
    std::vector<std::string> arguments;
    Stream input;
    int exitCode;
    std::string errors;
  };
  const Case cases[] = {
      {{"--from", "-"},
       Stream::closed,
       4,
       "gapwarden: Error: can't read standard input: Bad file descriptor\n"},
      {{"--from", "-"}, Stream::devNull, 2, "gapwarden: No files found in standard input\n"},
      {{"--from", folder.withSeparator() + "none.txt"},
       Stream::devNull,
       2,
       "gapwarden: Error: list \"" + folder.withSeparator() + "none.txt\" doesn't exist\n"},
      {{"--from", folder.path().string()},
       Stream::devNull,
       4,
       "gapwarden: Error: can't read list " + quotedFolder + ": Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    BinarySetup setup;
    setup.input = c.input;
    const BinaryRun run = runBinary(c.arguments, setup);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, c.errors);
  }
}

TEST(ListBinary, StopsAtAKeyWhileItWaitsForTheListsWriter) {
  // Opening a named pipe waits for its writer. One comes only if the tool still waits after
  // 10 s, when a key typed at 0.3 s should have ended the run long before.
  TempFolder folder;
  const std::string pipe = (folder.path() / "list").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::atomic<bool> ended{false};
  bool writerNeeded = false;
  std::thread writer([&] {
    for (int waited = 0; waited < 10000 && !ended; waited += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Opens only where a reader waits for it.
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    writerNeeded = fd >= 0;
    if (fd >= 0) ::close(fd);
  });
  TerminalSetup setup;
  setup.pauseMilliseconds = 300;
  setup.keysAfterPause = "x";
  const TerminalRun run = runOnTerminal({"--from", pipe}, setup);
  ended = true;
  writer.join();
  EXPECT_FALSE(writerNeeded);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.modeKept);
  EXPECT_TRUE(run.screen.ends_with("^C\r\n")) << run.screen;
}

TEST(ListBinary, LooksAtTheKeyboardWhileTheListIsSlow) {
  // A writer that sends nothing: a key still ends the run at once.
  TerminalSetup waiting;
  waiting.inputFromIdlePipe = true;
  waiting.pauseMilliseconds = 300;
  waiting.keysAfterPause = "x";
  const TerminalRun stopped = runOnTerminal({"--from", "-"}, waiting);
  EXPECT_EQ(stopped.exitCode, 0);
  EXPECT_TRUE(stopped.modeKept);
  EXPECT_NE(stopped.screen.find("^C"), std::string::npos) << stopped.screen;

  // A terminal as the list would wait for names typed at it.
  const TerminalRun refused = runOnTerminal({"--from", "-"}, TerminalSetup{});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.screen.find("gapwarden: Error: standard input is a terminal"),
            std::string::npos)
      << refused.screen;
}

// An S3 Inventory report, gunzipped: its keys decoded into paths, its sizes of 0 missing with
// --empty-missing, a bad line named and skipped as in the other formats.
TEST(ListBinary, ReadsAnS3InventoryReport) {
  const std::string report =
      "\"studio\",\"shots%2Fa1.exr\",\"10\"\n"
      "\"studio\",\"shots%2Fa2.exr\",\"0\"\n"
      "not a line\n"
      "\"studio\",\"shots%2Fa4.exr\",\"5\"\n"
      "\"studio\",\"my+shots/x%C3%A91.exr\",\"5\"\n"
      "\"studio\",\"my+shots/x%C3%A93.exr\",\"5\"\n";
  const std::string badLine =
      "gapwarden: Error: line 3 of standard input skipped: not a line of an S3 Inventory "
      "report\n";
  const BinaryRun missing =
      runWithList({"--from", "-", "--from-format", "s3inventory", "--missing"}, report);
  EXPECT_EQ(missing.output,
            "s3://studio/my shots/x\xc3\xa9"
            "2.exr\ns3://studio/shots/a3.exr\n");
  EXPECT_EQ(missing.errors, badLine);
  EXPECT_EQ(missing.exitCode, 4);
  const BinaryRun empty = runWithList(
      {"--from", "-", "--from-format=s3inventory", "--missing", "--empty-missing"}, report);
  EXPECT_EQ(empty.output,
            "s3://studio/my shots/x\xc3\xa9"
            "2.exr\ns3://studio/shots/a2.exr\n"
            "s3://studio/shots/a3.exr\n");
  EXPECT_EQ(empty.errors, badLine);
  // Another format's list keeps the refusal: it has no sizes.
  EXPECT_EQ(runWithList({"--from", "-", "--missing", "--empty-missing"}, report).exitCode, 1);
}

namespace {

// A list of `lines` paths in folders that come and go at random, from the seed.
std::string randomList(unsigned seed, int lines, int folders) {
  std::mt19937 random(seed);
  std::string list;
  for (int line = 0; line < lines; ++line) {
    const auto folder = random() % static_cast<unsigned>(folders);
    list += "/r/d" + std::to_string(folder) + (folder % 3 == 0 ? "/sub/" : "/") + "f" +
            std::to_string(random() % 60) + ".exr\n";
  }
  return list;
}

bool isEmptyFolder(const fs::path& folder) { return fs::is_empty(folder); }

}  // namespace

// With a budget of a few KiB the list goes to a temporary file in many runs and comes back
// folder by folder: the bytes of every output are those of the run in memory, and the
// temporary folder is left empty.
TEST(ListBinary, GivesTheSameBytesWithinAnyMemory) {
  TempFolder temporary;
  const std::string list = randomList(7, 20000, 300);
  for (const std::vector<std::string>& options : {std::vector<std::string>{},
                                                  {"-r"},
                                                  {"--json"},
                                                  {"--missing", "--expect", "1-60"},
                                                  {"-a", "--check"},
                                                  {"-r", "--check"},
                                                  {"--html-page"}}) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--from", "-"});
    SCOPED_TRACE(testing::PrintToString(arguments));
    const BinaryRun inMemory = runWithList(arguments, list);
    arguments.insert(arguments.end(), {"--memory", "8K"});
    BinarySetup bounded;
    bounded.input = Stream::pipe;
    bounded.inputText = list;
    bounded.environment = {"TMPDIR=" + temporary.path().string()};
    const BinaryRun spilled = runBinary(arguments, bounded);
    EXPECT_EQ(spilled.output, inMemory.output);
    EXPECT_EQ(spilled.errors, inMemory.errors);
    EXPECT_EQ(spilled.exitCode, inMemory.exitCode);
    EXPECT_TRUE(isEmptyFolder(temporary.path()));
  }
}

// The temporary file is gone however the run ends: a key, a signal, an output that fails. A
// temporary folder that can't take it ends the run before any report.
TEST(ListBinary, LeavesNoTemporaryFileBehind) {
  TempFolder temporary;
  const std::string listFile = (temporary.path() / "list.txt").string();
  {
    std::ofstream out(listFile);
    out << randomList(3, 1'500'000, 2000);
  }
  const fs::path spills = temporary.path() / "spills";
  fs::create_directory(spills);
  const std::string tmpdir = "TMPDIR=" + spills.string();
  const std::vector<std::string> arguments = {"--from", listFile, "--memory", "64K"};

  TerminalSetup key;
  key.environment = {tmpdir};
  key.pauseMilliseconds = 300;
  key.keysAfterPause = "x";
  const TerminalRun stopped = runOnTerminal(arguments, key);
  EXPECT_NE(stopped.screen.find("^C"), std::string::npos) << stopped.screen.substr(0, 200);
  EXPECT_TRUE(isEmptyFolder(spills));

  TerminalSetup signal;
  signal.environment = {tmpdir};
  signal.pauseMilliseconds = 300;
  signal.signalAfterPause = SIGTERM;
  EXPECT_EQ(runOnTerminal(arguments, signal).signal, SIGTERM);
  EXPECT_TRUE(isEmptyFolder(spills));

  BinarySetup full;
  full.output = Stream::devFull;
  full.environment = {tmpdir};
  const BinaryRun failed = runBinary(arguments, full);
  EXPECT_EQ(failed.exitCode, 4);
  EXPECT_NE(failed.errors.find("can't write the report"), std::string::npos) << failed.errors;
  EXPECT_TRUE(isEmptyFolder(spills));

  BinarySetup nowhere;
  nowhere.environment = {"TMPDIR=" + (spills / "missing").string()};
  const BinaryRun refused = runBinary(arguments, nowhere);
  EXPECT_EQ(refused.exitCode, 4);
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.errors, "gapwarden: Error: can't write a temporary file in \"" +
                                (spills / "missing").string() + "\": No such file or directory\n");
}
