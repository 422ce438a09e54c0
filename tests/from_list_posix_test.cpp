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
#include <filesystem>
#include <fstream>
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
            "gapwarden: Error: line 3 of standard input skipped: it holds a NUL byte (--null "
            "reads paths that end with NUL)\n");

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
