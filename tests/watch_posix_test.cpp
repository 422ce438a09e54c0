// --watch on real folders that a helper thread fills while the real binary watches them:
// files arriving in and out of order, written after they were created empty, moved in,
// deleted, in a burst; the run ends at completion, at its timeout, or when the folder goes,
// and then answers as a single run over the folder as it is. Each case runs with change events
// and again with the folder read again at every interval alone.
#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#ifdef GAPWARDEN_FAULT_SHIM
#include "support/fault_shim.h"
#endif
#include "support/refusal.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void writeFile(const fs::path& path, std::string_view bytes = "x") {
  std::ofstream(path, std::ios::binary) << bytes;
}

// How the watch learns of the changes.
enum class Learning { events, readingAgain };

// The binary's run while `fill` changes the folder, from a moment after the start: by then
// the binary is watching (and when it isn't yet, its first listing sees the changes).
BinaryRun watchWhile(std::vector<std::string> arguments, Learning learning,
                     const std::function<void()>& fill) {
  BinarySetup setup;
  // With events the folders are never read again, so that only the events can end the run;
  // without them (or in a build without them) they are read again at a short interval.
#ifdef GAPWARDEN_WATCH_EVENTS
  const bool events = learning == Learning::events;
#else
  const bool events = false;
#endif
  arguments.insert(arguments.begin(), {"--watch", "--interval", events ? "0" : "0.1"});
#ifdef GAPWARDEN_FAULT_SHIM
  if (learning == Learning::readingAgain) {
    setup.environment = faultEnvironment({"GAPWARDEN_FAULT_NO_INOTIFY=1"});
  }
#endif
  std::thread filler([&] {
    std::this_thread::sleep_for(300ms);
    fill();
  });
  BinaryRun run = runBinary(arguments, setup);
  filler.join();
  return run;
}

struct FillCase {
  const char* what;
  std::vector<std::string> files;   // there at the start, of one byte each
  std::vector<std::string> empty;   // there at the start, of zero bytes
  std::vector<std::string> answer;  // the options of the answer
  std::function<void(const fs::path&)> fill;
};

void shortPause() { std::this_thread::sleep_for(30ms); }

const FillCase fillCases[] = {
    {"frames in order",
     {"f_0001.exr"},
     {},
     {"--missing", "--expect", "1-4"},
     [](const fs::path& folder) {
       for (const char* name : {"f_0002.exr", "f_0003.exr", "f_0004.exr"}) {
         writeFile(folder / name);
         shortPause();
       }
     }},
    {"frames out of order",
     {"f_0001.exr", "f_0006.exr"},
     {},
     {"--json"},
     [](const fs::path& folder) {
       for (const char* name : {"f_0004.exr", "f_0002.exr", "f_0005.exr", "f_0003.exr"}) {
         writeFile(folder / name);
         shortPause();
       }
     }},
    {"an empty frame written",
     {"p1.tif", "p3.tif"},
     {"p2.tif"},
     {"--missing", "--empty-missing"},
     [](const fs::path& folder) { writeFile(folder / "p2.tif", "page"); }},
    {"a frame moved in",
     {"a1.jpg", "a3.jpg"},
     {},
     {"--json"},
     [](const fs::path& folder) {
       writeFile(folder.parent_path() / "a2.jpg");
       fs::rename(folder.parent_path() / "a2.jpg", folder / "a2.jpg");
     }},
    {"a stray frame deleted",
     {"a1.jpg", "a2.jpg", "a3.jpg", "a5.jpg"},
     {},
     {"--missing"},
     [](const fs::path& folder) { fs::remove(folder / "a5.jpg"); }},
    {"a step, a frame off it",
     {"s_01.exr", "s_05.exr", "s_07.exr"},
     {},
     {"--missing", "--step", "3"},
     [](const fs::path& folder) {
       for (const char* name : {"s_08.exr", "s_10.exr", "s_04.exr"}) {
         writeFile(folder / name);
         shortPause();
       }
     }},
    {"a frame list of ranges and steps",
     {"g_0001.exr", "g_0011.exr", "g_0004.exr"},
     {},
     {"--json", "--expect", "1-2,10-14x2"},
     [](const fs::path& folder) {
       for (const char* name : {"g_0012.exr", "g_0002.exr", "g_0014.exr", "g_0010.exr"}) {
         writeFile(folder / name);
         shortPause();
       }
     }},
    {"the report, of names with a control byte",
     {"c\x01_1.jpg", "c\x01_3.jpg", "d_1.jpg"},
     {},
     {},
     [](const fs::path& folder) { writeFile(folder / "c\x01_2.jpg"); }},
    {"a burst of thousands",
     {"b0001.dpx", "b3000.dpx", "notes.txt"},
     {},
     {"--json"},
     [](const fs::path& folder) {
       for (int n = 2; n < 3000; ++n) {
         std::string name = std::to_string(n);
         name.insert(0, 4 - name.size(), '0');
         writeFile(folder / ("b" + name + ".dpx"));
       }
     }},
};

// Each case in its own folder (inside a folder of its own, for the file moved in), ended by
// completion: exit 0, and the answer a single run gives afterwards.
void expectFillsEnd(Learning learning) {
  for (const FillCase& c : fillCases) {
    SCOPED_TRACE(c.what);
    TempFolder outer;
    const fs::path folder = outer.path() / "shots";
    fs::create_directory(folder);
    for (const std::string& name : c.files) writeFile(folder / name);
    for (const std::string& name : c.empty) writeFile(folder / name, "");
    std::vector<std::string> arguments = c.answer;
    arguments.insert(arguments.end(), {"--check", "--timeout", "20", folder.string()});
    const BinaryRun watched = watchWhile(arguments, learning, [&] { c.fill(folder); });
    EXPECT_EQ(watched.exitCode, 0);
    EXPECT_EQ(watched.errors, "");

    std::vector<std::string> single = c.answer;
    single.push_back(folder.string());
    const BinaryRun after = runBinary(single);
    EXPECT_EQ(watched.output, after.output);
  }
}

}  // namespace

TEST(Watch, EndsWhenTheSeriesAreCompleteWithEvents) { expectFillsEnd(Learning::events); }

TEST(Watch, EndsWhenTheSeriesAreCompleteReadingAgain) { expectFillsEnd(Learning::readingAgain); }

TEST(Watch, EndsAtTheTimeoutWithTheAnswerOfThatMoment) {
  for (const Learning learning : {Learning::events, Learning::readingAgain}) {
    TempFolder folder;
    for (const char* name : {"f_0001.exr", "f_0003.exr"}) writeFile(folder.path() / name);
    const std::string path = folder.path().string();
    const BinaryRun checked =
        watchWhile({"--check", "--missing", "--timeout", "0.5", path}, learning,
                   [&] { writeFile(folder.path() / "f_0005.exr"); });
    EXPECT_EQ(checked.exitCode, 3);
    EXPECT_EQ(checked.output,
              folder.withSeparator() + "f_0002.exr\n" + folder.withSeparator() + "f_0004.exr\n");
    // Without --check the timeout ends it as a single run ends.
    const BinaryRun report = watchWhile({"--timeout", "0.4", path}, learning, [] {});
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_EQ(report.output, runBinary({path}).output);
  }
}

TEST(Watch, EndsWithTheMessageWhenTheFolderGoes) {
  for (const Learning learning : {Learning::events, Learning::readingAgain}) {
    TempFolder outer;
    const fs::path folder = outer.path() / "shots";
    fs::create_directory(folder);
    writeFile(folder / "a1.jpg");
    writeFile(folder / "a3.jpg");
    const std::string shown = folder.string() + "/";
    const BinaryRun removed = watchWhile({"--json", "--timeout", "20", folder.string()}, learning,
                                         [&] { fs::remove_all(folder); });
    EXPECT_EQ(removed.exitCode, 4);
    EXPECT_EQ(removed.output, "");
    EXPECT_EQ(removed.errors,
              "gapwarden: Error: can't read folder \"" + shown + "\": it no longer exists\n");

    // A folder renamed away is gone from its path too.
    fs::create_directory(folder);
    writeFile(folder / "a1.jpg");
    writeFile(folder / "a3.jpg");
    const BinaryRun renamed = watchWhile({"--missing", "--timeout", "20", folder.string()},
                                         learning, [&] { fs::rename(folder, outer.path() / "x"); });
    EXPECT_EQ(renamed.exitCode, 4);
    EXPECT_EQ(renamed.output, "");
  }
}

TEST(Watch, WaitsForAFolderWithoutASeriesAndForEveryFolder) {
  TempFolder outer;
  const fs::path empty = outer.path() / "empty";
  const fs::path done = outer.path() / "done";
  fs::create_directory(empty);
  fs::create_directory(done);
  writeFile(done / "a1.jpg");
  writeFile(done / "a2.jpg");
  writeFile(empty / "notes.txt");
  const BinaryRun run =
      watchWhile({"--missing", "--check", "--timeout", "20", empty.string(), done.string()},
                 Learning::events, [&] {
                   writeFile(empty / "s1.png");
                   shortPause();
                   writeFile(empty / "s2.png");
                 });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "");
}

TEST(Watch, StopsAtAKeyOnATerminal) {
  TempFolder folder;
  writeFile(folder.path() / "a1.jpg");
  writeFile(folder.path() / "a3.jpg");
  TerminalSetup key;
  key.outputFile = (folder.path() / "answer.txt").string();
  key.pauseMilliseconds = 300;
  key.keysAfterPause = "\x03";
  const TerminalRun run =
      runOnTerminal({"--watch", "--missing", "--timeout", "20", folder.path().string()}, key);
  // An answer stopped before it is complete never ends as a complete one.
  EXPECT_EQ(run.exitCode, 130);
  EXPECT_TRUE(run.modeKept);
  EXPECT_NE(run.screen.find("^C"), std::string::npos);
  std::ifstream answer(key.outputFile);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(answer), {}), "");
}

TEST(Watch, RefusesWhatCantBeWatched) {
  TempFolder folder;
  writeFile(folder.path() / "a1.jpg");
  const std::string path = folder.path().string();
  expectRefusal({"--watch", "--from", "-"},
                "--watch follows folders as they change: a list (--from) doesn't change");
  expectRefusal({"--interval", "2", path}, "--interval works only with --watch");
  expectRefusal({"--timeout", "2m", path}, "--timeout works only with --watch");
  expectRefusal({"--watch", "--timeout", "0", path},
                "--timeout takes a duration above 0 (90s, 20m, 2h, 0.5), not \"0\"");
  for (const char* interval : {"5x", "0.05", "-1", ".5"}) {
    expectRefusal({"--watch", "--interval", interval, path},
                  "--interval takes seconds from 0.1 (5, 0.5) or a duration (90s, 2m), 0 for "
                  "never, not \"" + std::string(interval) + "\"");
  }
  const BinaryRun files = runBinary({"--watch", (folder.path() / "a1.jpg").string()});
  EXPECT_EQ(files.exitCode, 1);
  EXPECT_EQ(files.errors,
            "gapwarden: --watch follows folders: name the folder, or quote a "
            "pattern (\"" +
                folder.withSeparator() + "*\"), not its files\n");
}

// The report drawn live on a terminal: after each change it is drawn again in place, with
// the status line under it; at the end the last frame is the report of a single run.
TEST(Watch, DrawsTheReportLiveOnATerminal) {
  TempFolder folder;
  for (const char* name : {"a1.jpg", "a4.jpg"}) writeFile(folder.path() / name);
  const std::string path = folder.path().string();
  std::thread filler([&] {
    std::this_thread::sleep_for(400ms);
    writeFile(folder.path() / "a2.jpg");
    std::this_thread::sleep_for(400ms);
    writeFile(folder.path() / "a3.jpg");
  });
  TerminalSetup noKeys;
  noKeys.environment = {"NO_COLOR=1"};
  // A short interval, for a build without events.
  const TerminalRun run =
      runOnTerminal({"--watch", "--interval", "0.1", "--timeout", "20", path}, noKeys);
  filler.join();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.modeKept);
  const std::string& screen = run.screen;
  const std::size_t first = screen.find("watching 1 folder: 2 of 4 frames, no change yet");
  const std::size_t second = screen.find("watching 1 folder: 3 of 4 frames, last change 0 s ago");
  EXPECT_NE(first, std::string::npos) << screen;
  EXPECT_NE(second, std::string::npos) << screen;
  EXPECT_LT(first, second);
  // Each frame is drawn over the one before (the report's four rows and the status line): up
  // to its first row, then the report.
  EXPECT_NE(screen.find("\x1b[?2026h\r\x1b[4A3 FILES"), std::string::npos) << screen;
  // The last frame: the report as a single run writes it, nothing under it.
  EXPECT_TRUE(
      screen.ends_with("4 FILES BELONGING TO ONE OR MORE SEQUENCES\x1b[K\r\n\x1b[J\x1b[?2026l"))
      << screen;
}

// With --check the frames drawn on the way are no check: a key ends it as a stopped check.
TEST(Watch, StopsTheLiveViewAtAKeyWithTheTerminalBack) {
  TempFolder folder;
  for (const char* name : {"a1.jpg", "a3.jpg"}) writeFile(folder.path() / name);
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  const Case cases[] = {{{"--watch"}, 0}, {{"--watch", "--check"}, 130}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    TerminalSetup key;
    key.pauseMilliseconds = 400;
    key.keysAfterPause = "q";
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back(folder.path().string());
    const TerminalRun run = runOnTerminal(arguments, key);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.modeKept);
    EXPECT_NE(run.screen.find("watching 1 folder: 2 of 3 frames"), std::string::npos)
        << run.screen;
    // The status line is cleared for the "^C".
    const std::size_t cleared = run.screen.rfind("\r\x1b[K");
    ASSERT_NE(cleared, std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find("^C", cleared), std::string::npos) << run.screen;
  }
}

// With -r the subfolders are watched too, those made while it watches (with their own
// subfolders) as well, and one that goes is let go; at the end the tree is reported as a
// single run reports it.
TEST(Watch, FollowsTheSubfoldersOfATree) {
  for (const Learning learning : {Learning::events, Learning::readingAgain}) {
    SCOPED_TRACE(learning == Learning::events ? "events" : "reading again");
    TempFolder tree;
    const fs::path root = tree.path();
    fs::create_directories(root / "a");
    fs::create_directories(root / "old");
    for (const char* name : {"a/x1.jpg", "a/x3.jpg", "old/o1.tif", "old/o3.tif"}) {
      writeFile(root / name);
    }
    const BinaryRun run =
        watchWhile({"-r", "--missing", "--check", "--timeout", "20", root.string()}, learning, [&] {
          fs::create_directories(root / "new" / "deep");
          writeFile(root / "new" / "deep" / "y1.png");
          writeFile(root / "new" / "deep" / "y3.png");
          shortPause();
          fs::remove_all(root / "old");
          writeFile(root / "a" / "x2.jpg");
          std::this_thread::sleep_for(300ms);
          // The watch waits for the new folder's gap.
          writeFile(root / "new" / "deep" / "y2.png");
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "");
    const BinaryRun report = watchWhile({"-r", "--timeout", "20", root.string()}, learning, [] {});
    EXPECT_EQ(report.output, runBinary({"-r", root.string()}).output);
  }
}

// A change of the window's size draws the frame again, nothing in the folder having changed.
// Messages for a standard error sent to a file go there once, as a single run's do, and not
// into the frames on the terminal.
TEST(Watch, WritesTheMessagesOfTheLiveViewWhereStandardErrorGoes) {
  TempFolder folder;
  writeFile(folder.path() / "readme.txt");
  TempFolder logs;
  TerminalSetup setup;
  setup.errorsFile = (logs.path() / "errors.txt").string();
  setup.pauseMilliseconds = 600;  // frames drawn again each second, the status line with them
  const TerminalRun run =
      runOnTerminal({"--watch", "--timeout", "1.5", folder.path().string()}, setup);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.screen.find("Files do not belong"), std::string::npos) << run.screen;
  std::ifstream errors(setup.errorsFile, std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(errors), {}};
  EXPECT_EQ(written, "gapwarden: Files do not belong to any sequence\n");
}

TEST(Watch, DrawsTheLiveViewAgainWhenTheWindowChanges) {
  TempFolder folder;
  for (const char* name : {"a1.jpg", "a3.jpg"}) writeFile(folder.path() / name);
  const auto framesOf = [](const std::string& screen) {
    std::size_t frames = 0;
    for (std::size_t at = 0; (at = screen.find("\x1b[?2026h", at)) != std::string::npos; ++at) {
      ++frames;
    }
    return frames;
  };
  const std::vector<std::string> arguments = {"--watch", "--timeout", "1", folder.path().string()};
  TerminalSetup resized;
  resized.pauseMilliseconds = 400;
  resized.signalAfterPause = SIGWINCH;
  const TerminalRun run = runOnTerminal(arguments, resized);
  EXPECT_EQ(run.exitCode, 0);
  // The first frame, the one after the resize, and the last.
  EXPECT_EQ(framesOf(run.screen), 3u) << run.screen;
  EXPECT_EQ(framesOf(runOnTerminal(arguments, {}).screen), 2u);
}

namespace {

// The text of the last frame a live view drew on the terminal: its control sequences (the
// moves of the cursor, the clearings) and carriage returns left out, its line ends as the
// binary writes them.
std::string lastFrameText(const std::string& screen) {
  const std::string hold = "\x1b[?2026h";
  const std::size_t start = screen.rfind(hold);
  if (start == std::string::npos) return "(no frame)";
  const std::size_t end = screen.find("\x1b[?2026l", start);
  const std::string frame = screen.substr(start + hold.size(), end - start - hold.size());
  std::string text;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    if (frame[i] == '\x1b' && i + 1 < frame.size() && frame[i + 1] == '[') {
      // A control sequence ends at its final byte, a letter here.
      for (i += 2; i < frame.size() && !std::isalpha(static_cast<unsigned char>(frame[i])); ++i) {
      }
    } else if (frame[i] != '\r') {
      text += frame[i];
    }
  }
  return text;
}

}  // namespace

// --check and a tree (-r) are drawn live too: a status line while the watch waits, and at the
// end the last frame is the report of a single run, with its exit status.
TEST(Watch, DrawsTheCheckAndATreeLive) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* timeout;
    std::vector<std::string> files;  // there at the start
    std::vector<std::string> added;  // while it watches: a folder, where a name ends with "/"
    const char* status;              // a status line drawn while it waits
    int exitCode;
  };
  const Case cases[] = {
      {"--check, completed", {"--check"}, "20", {"a1.jpg", "a3.jpg"}, {"a2.jpg"},
       "watching 1 folder: 2 of 3 frames, no change yet", 0},
      {"--check, timed out", {"--check"}, "0.8", {"a1.jpg", "a3.jpg"}, {},
       "watching 1 folder: 2 of 3 frames, no change yet", 3},
      {"a tree", {"-r"}, "20", {"a/x1.jpg", "a/x3.jpg", "b/z1.png"},
       {"new/", "new/y1.png", "new/y2.png", "a/x2.jpg"},
       "watching 3 folders: 3 of 4 frames, no change yet", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    for (const std::string& name : c.files) {
      fs::create_directories((folder.path() / name).parent_path());
      writeFile(folder.path() / name);
    }
    const std::string path = folder.path().string();
    std::thread filler([&] {
      std::this_thread::sleep_for(400ms);
      for (const std::string& name : c.added) {
        if (name.ends_with('/')) {
          fs::create_directory(folder.path() / name);
          shortPause();
        } else {
          writeFile(folder.path() / name);
        }
      }
    });
    TerminalSetup noKeys;
    noKeys.environment = {"NO_COLOR=1"};
    std::vector<std::string> arguments = {"--watch", "--interval", "0.1", "--timeout", c.timeout};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(path);
    const TerminalRun run = runOnTerminal(arguments, noKeys);
    filler.join();
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.modeKept);
    EXPECT_NE(run.screen.find(c.status), std::string::npos) << run.screen;

    std::vector<std::string> single = c.options;
    single.push_back(path);
    const BinaryRun after = runBinary(single);
    EXPECT_EQ(after.exitCode, c.exitCode);
    EXPECT_EQ(lastFrameText(run.screen), after.output + after.errors) << run.screen;
  }
}
