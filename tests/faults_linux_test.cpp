// The real binary when the system fails it: directory reads and writes that fail part way
// (through the fault library, support/fault_shim_linux.cpp), memory that runs out, a folder
// removed while it is read. A failure is never a report.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/fault_shim.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The end of a long text, for a failure's message.
std::string lastBytes(const std::string& text) {
  return text.substr(text.size() - std::min<std::size_t>(200, text.size()));
}

// The terminal shows line ends as CR LF.
std::string onTerminal(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

}  // namespace

TEST(Faults, EndTheRunWithTheirMessageAndCode) {
  // 30000 long names, every other number: 6 MB of names and a report line of 360 KB, more
  // than the tool's output buffer.
  constexpr int count = 30000;
  TempFolder folder;
  const std::string stem(190, 'x');
  for (int i = 1; i <= count; ++i) {
    const std::string name = stem + "_" + std::to_string(2 * i) + ".jpg";
    const int fd = ::open((folder.path() / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  const std::string target = folder.path().string();
  const BinaryRun reference = runBinary({target}, BinarySetup{});
  ASSERT_EQ(reference.exitCode, 0);
  ASSERT_GT(reference.output.size(), 300000u);
  const std::string& report = reference.output;

  const std::string readFolder = "GAPWARDEN_FAULT_READ_FOLDER=" + target;
  const std::string cantRead = "gapwarden: Error: can't read folder \"" + target + "/\": ";
  const std::string cantWrite = "gapwarden: Error: can't write the report: ";
  constexpr std::size_t anyPart = SIZE_MAX;  // the output is some beginning of the report
  struct Case {
    const char* what;
    std::vector<std::string> faults;
    std::size_t addressSpaceLimit;
    int exitCode;
    std::size_t outputBytes;  // the report's first bytes that reach standard output
    std::string errors;
  };
  // "." and ".." are entries too: the folder has count + 2.
  const Case cases[] = {
      {"EIO at the first read", {readFolder, "GAPWARDEN_FAULT_READ_AFTER=0"}, 0, 4, 0,
       cantRead + "Input/output error\n"},
      {"EIO after 25 entries", {readFolder, "GAPWARDEN_FAULT_READ_AFTER=25"}, 0, 4, 0,
       cantRead + "Input/output error\n"},
      {"EACCES halfway",
       {readFolder, "GAPWARDEN_FAULT_READ_AFTER=15001", "GAPWARDEN_FAULT_READ_ERROR=EACCES"}, 0,
       4, 0, cantRead + "Permission denied\n"},
      {"EIO at the end of the folder",
       {readFolder, "GAPWARDEN_FAULT_READ_AFTER=" + std::to_string(count + 2)}, 0, 4, 0,
       cantRead + "Input/output error\n"},
      {"ENOSPC at the first byte", {"GAPWARDEN_FAULT_WRITE_AFTER=0"}, 0, 4, 0,
       cantWrite + "No space left on device\n"},
      {"ENOSPC after 100 bytes", {"GAPWARDEN_FAULT_WRITE_AFTER=100"}, 0, 4, 100,
       cantWrite + "No space left on device\n"},
      {"ENOSPC after 300000 bytes", {"GAPWARDEN_FAULT_WRITE_AFTER=300000"}, 0, 4, 300000,
       cantWrite + "No space left on device\n"},
      {"EIO after 100 bytes",
       {"GAPWARDEN_FAULT_WRITE_AFTER=100", "GAPWARDEN_FAULT_WRITE_ERROR=EIO"}, 0, 4, 100,
       cantWrite + "Input/output error\n"},
      // The reader went away: the run ends there, quietly.
      {"EPIPE after 100 bytes",
       {"GAPWARDEN_FAULT_WRITE_AFTER=100", "GAPWARDEN_FAULT_WRITE_ERROR=EPIPE"}, 0, 0, 100, ""},
      {"EPIPE after 300000 bytes",
       {"GAPWARDEN_FAULT_WRITE_AFTER=300000", "GAPWARDEN_FAULT_WRITE_ERROR=EPIPE"}, 0, 0, 300000,
       ""},
      // 12 MB: room for the tool (about 6 MB of libraries), not for its names.
      {"out of memory", {}, 12 << 20, 4, anyPart, "gapwarden: Error: out of memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer maps terabytes of shadow memory: it can't run under a limit.
    if (c.addressSpaceLimit > 0) continue;
#endif
    BinarySetup setup;
    setup.environment = faultEnvironment(c.faults);
    setup.addressSpaceLimit = c.addressSpaceLimit;
    const BinaryRun run = runBinary({target}, setup);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.signal, 0);
    if (c.outputBytes == anyPart) {
      EXPECT_TRUE(report.starts_with(run.output)) << run.output.substr(0, 200);
    } else {
      EXPECT_TRUE(run.output == report.substr(0, c.outputBytes))
          << run.output.size() << " bytes, not " << c.outputBytes;
    }
    EXPECT_EQ(run.errors, c.errors);

    // On a terminal: the same end, and the terminal given back as it was.
    TerminalSetup terminal;
    terminal.environment = setup.environment;
    terminal.addressSpaceLimit = c.addressSpaceLimit;
    const TerminalRun shown = runOnTerminal({target}, terminal);
    EXPECT_EQ(shown.exitCode, c.exitCode);
    EXPECT_EQ(shown.signal, 0);
    EXPECT_TRUE(shown.modeKept);
    if (c.errors.empty()) {
      EXPECT_EQ(shown.screen.find("gapwarden:"), std::string::npos);
    } else {
      EXPECT_TRUE(shown.screen.ends_with(onTerminal(c.errors))) << lastBytes(shown.screen);
    }
  }
}

TEST(Faults, EndTheRunWhenMemoryRunsOutOnAWorkThread) {
  // Enough names for the sort and the padding to share their work out over threads; every
  // allocation fails on the threads started after the listing's, none on the main thread.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's runtime must own malloc";
#endif
  TempFolder folder;
  for (int i = 1; i <= 40000; ++i) {
    if (i % 7 == 0) continue;
    const std::string name = "take" + std::to_string(i % 13) + "_" + std::to_string(i) + ".exr";
    const int fd = ::open((folder.path() / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  const std::string target = folder.path().string();
  for (const char* answer : {"", "--missing"}) {
    SCOPED_TRACE(answer);
    std::vector<std::string> arguments{target};
    if (*answer != '\0') arguments.insert(arguments.begin(), answer);
    BinarySetup setup;
    setup.environment = {std::string("LD_PRELOAD=") + GAPWARDEN_ALLOCATION_FAULT,
                         "GAPWARDEN_FAULT_ALLOCATION_THREAD=2"};
    const BinaryRun run = runBinary(arguments, setup);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "gapwarden: Error: out of memory\n");
  }
}

TEST(Faults, NeverReportAFolderRemovedWhileItIsRead) {
  // The folder and its files go when the listing has read some of its entries; the entries
  // read ahead of the removal still come, but the report would show files that are gone.
  constexpr int count = 40;
  struct Case {
    long removedAfter;  // entries, "." and ".." included
    bool folderGoes;
  };
  const Case cases[] = {{0, true}, {1, true}, {20, true}, {count + 2, true}, {20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.removedAfter) +
                 (c.folderGoes ? " entries, the folder" : " entries, its files"));
    TempFolder root;
    const fs::path folder = root.path() / "vanishing";
    fs::create_directory(folder);
    for (int i = 1; i <= count; ++i) {
      std::string name = "f";  // not "f" + ...: GCC 12 warns wrongly of overlapping copies
      name += std::to_string(i);
      std::ofstream{folder / (name + ".jpg")};
    }
    const std::string removal = c.folderGoes ? "rm -rf '" + folder.string() + "'"
                                             : "rm -f '" + folder.string() + "'/f1*.jpg";
    BinarySetup setup;
    setup.environment =
        faultEnvironment({"GAPWARDEN_FAULT_READ_FOLDER=" + folder.string(),
                          "GAPWARDEN_FAULT_READ_AFTER=" + std::to_string(c.removedAfter),
                          "GAPWARDEN_FAULT_READ_RUN=" + removal});
    const BinaryRun run = runBinary({folder.string()}, setup);
    EXPECT_EQ(fs::exists(folder), !c.folderGoes);
    if (c.folderGoes) {
      EXPECT_EQ(run.exitCode, 4);
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(run.errors, "gapwarden: Error: can't read folder \"" + folder.string() +
                                "/\": No such file or directory\n");
    } else {
      // A folder that stays is reported as it was read.
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_NE(run.output.find(" FILES BELONGING TO ONE OR MORE SEQUENCES\n"), std::string::npos)
          << run.output;
      EXPECT_EQ(run.errors, "");
    }
  }
}

TEST(Faults, LeaveTheRestOfATreeToBeReported) {
  // One folder of the tree fails, part way or before it is read at all; the others are
  // reported, each on its own, and the run ends with exit code 4.
  TempFolder tree;
  tree.addFiles({"a1", "a3", "c/c1", "c/c3"});
  const auto makeB = [&tree] {
    for (int i = 1; i <= 40; ++i) tree.addFile("b/f" + std::to_string(i == 7 ? 41 : i));
  };
  const std::string r = tree.withSeparator();
  const std::string b = (tree.path() / "b").string();
  struct Case {
    const char* what;
    std::vector<std::string> faults;
    std::string reason;
  };
  const Case cases[] = {
      {"EIO after 5 entries",
       {"GAPWARDEN_FAULT_READ_FOLDER=" + b, "GAPWARDEN_FAULT_READ_AFTER=5"}, "Input/output error"},
      {"removed after 20 entries",
       {"GAPWARDEN_FAULT_READ_FOLDER=" + b, "GAPWARDEN_FAULT_READ_AFTER=20",
        "GAPWARDEN_FAULT_READ_RUN=rm -rf '" + b + "'"},
       "No such file or directory"},
      // ".", "..", a1, a3, b and c: the folder goes once its parent is read, before it is.
      {"removed before it is read",
       {"GAPWARDEN_FAULT_READ_FOLDER=" + tree.path().string(), "GAPWARDEN_FAULT_READ_AFTER=6",
        "GAPWARDEN_FAULT_READ_RUN=rm -rf '" + b + "'"},
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + threads + " threads");
      makeB();
      BinarySetup setup;
      setup.environment = faultEnvironment(c.faults);
      const BinaryRun run = runBinary({"-r", "-j", threads, r}, setup);
      EXPECT_EQ(run.exitCode, 4);
      EXPECT_EQ(run.output, r + "a1[2]3  (1/3 missing)\n" + r + "c/c1[2]3  (1/3 missing)\n" +
                                "2 FOLDERS READ, 1 UNREADABLE, 2 SEQUENCES, 2 MISSING NUMBERS\n");
      EXPECT_EQ(run.errors,
                "gapwarden: Error: can't read folder \"" + r + "b/\": " + c.reason + "\n");
    }
  }
}

TEST(Faults, NeverFollowAFolderSwappedForALinkWhileTheTreeIsRead) {
  // Once the root is read, its folder b becomes a link to a folder outside the tree. Without
  // -L the link is not followed: b is no folder any more. With -L it is, as any link.
  TempFolder tree;
  TempFolder outside;
  outside.addFiles({"x1", "x3"});
  const std::string r = tree.withSeparator();
  const std::string b = (tree.path() / "b").string();
  const std::string swap =
      "rm -rf '" + b + "' && ln -s '" + outside.path().string() + "' '" + b + "'";
  struct Case {
    bool followLinks;
    int exitCode;
    std::string bLine;
    std::string summary;
    std::string errors;
  };
  const Case cases[] = {
      {false, 4, "", "2 FOLDERS READ, 1 UNREADABLE, 2 SEQUENCES, 2 MISSING NUMBERS\n",
       "gapwarden: Error: can't read folder \"" + r + "b/\": Not a directory\n"},
      {true, 0, r + "b/x1[2]3  (1/3 missing)\n",
       "3 FOLDERS READ, 3 SEQUENCES, 3 MISSING NUMBERS\n", ""},
  };
  for (const Case& c : cases) {
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(std::string(c.followLinks ? "-L, " : "") + threads + " threads");
      std::filesystem::remove(b);
      tree.addFiles({"a1", "a3", "b/f1", "b/f3", "c/c1", "c/c3"});
      BinarySetup setup;
      // ".", "..", a1, a3, b and c: the swap comes once the root is read.
      setup.environment = faultEnvironment({"GAPWARDEN_FAULT_READ_FOLDER=" + tree.path().string(),
                                            "GAPWARDEN_FAULT_READ_AFTER=6",
                                            "GAPWARDEN_FAULT_READ_RUN=" + swap});
      std::vector<std::string> arguments{"-r", "-j", threads, r};
      if (c.followLinks) arguments.insert(arguments.begin(), "-L");
      const BinaryRun run = runBinary(arguments, setup);
      EXPECT_EQ(run.exitCode, c.exitCode);
      EXPECT_EQ(run.output, r + "a1[2]3  (1/3 missing)\n" + c.bLine + r +
                                "c/c1[2]3  (1/3 missing)\n" + c.summary);
      EXPECT_EQ(run.errors, c.errors);
    }
  }
}

TEST(Faults, StopATreeAtAKeyWhileItsFoldersAreRead) {
  // Each entry takes 10 ms to read: the root half a second, the walk some 1.5 s, and the key
  // comes while the tool waits for the next folder.
  TempFolder tree;
  for (int i = 10; i < 60; ++i) {
    std::string folder = std::to_string(i);
    tree.addFiles({folder + "/n1", folder + "/n3"});
  }
  TerminalSetup terminal;
  terminal.environment = faultEnvironment({"GAPWARDEN_FAULT_READ_DELAY_MS=10"});
  terminal.pauseMilliseconds = 800;
  terminal.keysAfterPause = "x";
  const TerminalRun run = runOnTerminal({"-r", "-j", "2", tree.path().string()}, terminal);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.signal, 0);
  EXPECT_TRUE(run.modeKept);
  EXPECT_NE(run.screen.find(tree.withSeparator() + "10/n"), std::string::npos) << run.screen;
  EXPECT_TRUE(run.screen.ends_with("missing)\x1b[0m\r\n^C\r\n")) << lastBytes(run.screen);
  EXPECT_EQ(run.screen.find("59/n"), std::string::npos) << lastBytes(run.screen);
  EXPECT_EQ(run.screen.find("FOLDERS READ"), std::string::npos);
}

TEST(Faults, FailTheFolderWhereAStatFailsAndNeverLeaveOutItsEntry) {
  // p1 to p9 without p8; p2 a link to a file, p5 a link to nothing.
  TempFolder folder;
  folder.addFiles({"p1.jpg", "p3.jpg", "p4.jpg", "p6.jpg", "p7.jpg", "p9.jpg", "target"});
  fs::create_symlink(folder.path() / "target", folder.path() / "p2.jpg");
  fs::create_symlink(folder.path() / "nowhere", folder.path() / "p5.jpg");
  const std::string target = folder.path().string();
  const std::string shown = folder.withSeparator();
  const std::string report =
      "7 FILES BELONGING TO ONE OR MORE SEQUENCES\n"
      "- 1 sequence:   [red]=missing\n" +
      shown + "p1..4[5]6..7[8]9.jpg  (2/9 missing)\n\n";
  const std::string cantRead = "gapwarden: Error: can't read folder \"" + shown + "\": ";
  const std::string unknown = "GAPWARDEN_FAULT_TYPES_UNKNOWN=1";
  struct Case {
    const char* what;
    std::vector<std::string> faults;
    std::vector<std::string> options;
    int exitCode;
    std::string output;
    std::string errors;
  };
  const Case cases[] = {
      {"a link it may not follow",
       {"GAPWARDEN_FAULT_STAT_NAME=p2.jpg", "GAPWARDEN_FAULT_STAT_ERROR=EACCES"},
       {},
       4,
       "",
       cantRead + "\"p2.jpg\": Permission denied\n"},
      {"an entry of unknown type",
       {unknown, "GAPWARDEN_FAULT_STAT_NAME=p3.jpg"},
       {},
       4,
       "",
       cantRead + "\"p3.jpg\": Input/output error\n"},
      {"an entry of unknown type in a tree",
       {unknown, "GAPWARDEN_FAULT_STAT_NAME=p3.jpg"},
       {"-r"},
       4,
       "0 FOLDERS READ, 1 UNREADABLE, 0 SEQUENCES, 0 MISSING NUMBERS\n",
       cantRead + "\"p3.jpg\": Input/output error\n"},
      {"the size of a file",
       {"GAPWARDEN_FAULT_STAT_NAME=p4.jpg"},
       {"--empty-missing", "--missing"},
       4,
       "",
       cantRead + "\"p4.jpg\": Input/output error\n"},
      // Entries that lead nowhere are no files: one that vanished since it was read, and the
      // link to nothing.
      {"an entry that vanished",
       {unknown, "GAPWARDEN_FAULT_STAT_NAME=p3.jpg", "GAPWARDEN_FAULT_STAT_ERROR=ENOENT"},
       {},
       0,
       "6 FILES BELONGING TO ONE OR MORE SEQUENCES\n- 1 sequence:   [red]=missing\n" + shown +
           "p1..2[3]4[5]6..7[8]9.jpg  (3/9 missing)\n\n",
       ""},
      {"entries of unknown type", {unknown}, {}, 0, report, ""},
      // A signal that interrupts a directory read: the read is made again.
      {"EINTR",
       {"GAPWARDEN_FAULT_READ_AFTER=3", "GAPWARDEN_FAULT_READ_ERROR=EINTR",
        "GAPWARDEN_FAULT_READ_ONCE=1"},
       {},
       0,
       report,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BinarySetup setup;
    setup.environment = faultEnvironment(c.faults);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(target);
    const BinaryRun run = runBinary(arguments, setup);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
  }
}

TEST(Faults, FailANamedFileThatCantBeAsked) {
  // Files named one by one, as the shell's glob gives them: a test that fails for another
  // reason than the file's absence says so, and never calls the file missing.
  TempFolder folder;
  folder.addFiles({"p1.jpg", "p3.jpg"});
  const std::string shown = folder.withSeparator();
  const std::vector<std::string> named = {shown + "p1.jpg", shown + "p3.jpg"};
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string errors;
  };
  const std::string failure = "gapwarden: " + shown + "p3.jpg: Input/output error\n";
  const Case cases[] = {
      {"the report", {}, failure},
      {"an answer that counts empty files", {"--missing", "--empty-missing"}, failure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BinarySetup setup;
    std::vector<std::string> faults = {"GAPWARDEN_FAULT_STAT_NAME=p3.jpg"};
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), named.begin(), named.end());
    setup.environment = faultEnvironment(faults);
    const BinaryRun run = runBinary(arguments, setup);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.errors.find(c.errors), 0u) << run.errors;
  }
}
