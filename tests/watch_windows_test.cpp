// --watch of the real Gapwarden.exe on real folders that a helper thread fills while it
// watches, its changes learnt from ReadDirectoryChangesW (--interval 0: the folder is never
// read again), through the Windows command tail; and its live view on a console of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "support/pseudo_console_windows.h"
#include "support/run_binary_windows.h"
#include "support/temp_folder.h"
#include "support/utf8_windows.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

void writeFile(const fs::path& path, std::string_view bytes = "x") {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The run of the tail and the folder while `fill` changes the folder, from a moment after the
// start.
ExeRun watchWhile(const std::string& tail, const fs::path& folder,
                  const std::function<void()>& fill) {
  std::thread filler([&] {
    std::this_thread::sleep_for(500ms);
    fill();
  });
  const ExeRun run =
      runCommandLine(commandLineWith(widen(tail) + L" \"" + windowsPathOf(folder) + L"\""));
  filler.join();
  return run;
}

ExeRun singleRun(const std::string& tail, const fs::path& folder) {
  return runCommandLine(commandLineWith(widen(tail) + L" \"" + windowsPathOf(folder) + L"\""));
}

}  // namespace

TEST(WindowsWatch, EndsWhenTheChangesCompleteTheSeries) {
  struct Case {
    const char* what;
    const char* answer;
    std::function<void(const fs::path&)> fill;
  };
  const Case cases[] = {
      {"frames out of order", "--json",
       [](const fs::path& folder) {
         for (const char* name : {"f_0004.exr", "f_0002.exr", "f_0003.exr"}) {
           writeFile(folder / name);
           std::this_thread::sleep_for(30ms);
         }
       }},
      {"an empty frame written", "--missing --empty-missing",
       [](const fs::path& folder) {
         writeFile(folder / "f_0002.exr", "");
         std::this_thread::sleep_for(100ms);
         writeFile(folder / "f_0002.exr");
         writeFile(folder / "f_0003.exr");
         writeFile(folder / "f_0004.exr");
       }},
      {"frames moved in and a stray one deleted", "--missing",
       [](const fs::path& folder) {
         for (const char* name : {"f_0002.exr", "f_0003.exr", "f_0004.exr"}) {
           writeFile(folder.parent_path() / name);
           fs::rename(folder.parent_path() / name, folder / name);
         }
         std::this_thread::sleep_for(100ms);
         fs::remove(folder / "f_0009.exr");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder outer(testFolderBase());
    const fs::path folder = outer.path() / "shots";
    fs::create_directory(folder);
    writeFile(folder / "f_0001.exr");
    writeFile(folder / "f_0005.exr");
    if (std::string(c.what).find("stray") != std::string::npos) writeFile(folder / "f_0009.exr");
    const std::string tail = std::string("--watch --interval 0 --check --timeout 30 ") + c.answer;
    const ExeRun watched = watchWhile(tail, folder, [&] { c.fill(folder); });
    EXPECT_EQ(watched.exitCode, 0u);
    EXPECT_EQ(watched.errors, "");
    EXPECT_EQ(watched.output, singleRun(c.answer, folder).output);
  }
}

TEST(WindowsWatch, EndsAtTheTimeoutAndWhenTheFolderIsMovedAway) {
  const TempFolder outer(testFolderBase());
  const fs::path folder = outer.path() / "shots";
  fs::create_directory(folder);
  writeFile(folder / "a1.jpg");
  writeFile(folder / "a3.jpg");
  const ExeRun timedOut = singleRun("--watch --check --missing --timeout 0.5", folder);
  EXPECT_EQ(timedOut.exitCode, 3u);
  EXPECT_EQ(timedOut.output, singleRun("--missing", folder).output);

  // Moved away. (Removed, it would stay under Wine, pending its deletion, until the watch
  // closes its handle.)
  const ExeRun removed = watchWhile("--watch --interval 0 --missing --timeout 30", folder,
                                    [&] { fs::rename(folder, outer.path() / "gone"); });
  EXPECT_EQ(removed.exitCode, 4u);
  EXPECT_EQ(removed.output, "");
  EXPECT_NE(removed.errors.find("no longer exists"), std::string::npos) << removed.errors;
}

// With --recursive the folders made while it watches are watched too, through the events of
// the folders they are made in.
TEST(WindowsWatch, FollowsTheSubfoldersOfATree) {
  const TempFolder tree(testFolderBase());
  const fs::path root = tree.path();
  fs::create_directories(root / "a");
  writeFile(root / "a" / "x1.jpg");
  writeFile(root / "a" / "x3.jpg");
  const ExeRun run =
      watchWhile("--watch --interval 0 --recursive --missing --check --timeout 30", root, [&] {
        fs::create_directories(root / "new" / "deep");
        writeFile(root / "new" / "deep" / "y1.png");
        writeFile(root / "new" / "deep" / "y3.png");
        std::this_thread::sleep_for(100ms);
        writeFile(root / "a" / "x2.jpg");
        std::this_thread::sleep_for(500ms);
        writeFile(root / "new" / "deep" / "y2.png");
      });
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "");
}

namespace {

ConsoleRequest onConsole(const std::string& options, const fs::path& folder) {
  ConsoleRequest request;
  request.tail = widen(options) + L" \"" + windowsPathOf(folder) + L"\"";
  return request;
}

// The console as the holder sets it before the run: blue on green, processed output without
// wrap, processed, line and echo input.
constexpr unsigned holdersAttribute = FOREGROUND_BLUE | BACKGROUND_GREEN;
constexpr unsigned holdersOutputMode = ENABLE_PROCESSED_OUTPUT;
constexpr unsigned defaultInputMode = 7;

void expectConsoleGivenBack(const ConsoleRun& run) {
  EXPECT_EQ(run.attribute, holdersAttribute);
  EXPECT_EQ(run.outputMode, holdersOutputMode);
  EXPECT_EQ(run.inputMode, defaultInputMode);
}

}  // namespace

// On a console the report (and --check, and a tree) is drawn in place after each change, its
// status line under it: a Shift press, which stops nothing, goes in once the frame stands on
// the screen, and finds the cursor at the end of the status line. The frame before is taller
// than the last, which must leave nothing of it: the screen at the end, colours included, is
// a single run's.
TEST(WindowsWatch, DrawsTheReportLiveOnTheConsole) {
  struct Case {
    const char* options;
    const char* folder;  // where the frames lie, below the folder given
  };
  const Case cases[] = {{"", ""}, {"--check", ""}, {"-r --check", "shots"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const TempFolder root(testFolderBase());
    const fs::path folder = root.path() / c.folder;
    fs::create_directories(folder);
    writeFile(folder / "a1.jpg");
    writeFile(folder / "a4.jpg");
    std::thread filler([&] {
      std::this_thread::sleep_for(1500ms);
      writeFile(folder / "a2.jpg");
      std::this_thread::sleep_for(500ms);
      writeFile(folder / "a3.jpg");
    });
    ConsoleRequest request =
        onConsole(std::string("--watch --interval 0 --timeout 30 ") + c.options, root.path());
    request.runEvents = "shift";
    request.afterCharacters = 2 * 120;
    const ConsoleRun run = runInConsole(request);
    filler.join();
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_GE(run.runEventsAt, 0) << "the watch ended before its first frame";
    EXPECT_GT(run.runEventsAt % static_cast<long>(run.width), 30) << toUtf8(screenText(run));
    expectConsoleGivenBack(run);

    const ConsoleRun single = runInConsole(onConsole(c.options, root.path()));
    ASSERT_TRUE(single.ran);
    EXPECT_EQ(screenText(run), screenText(single));
    ASSERT_EQ(run.rows.size(), single.rows.size());
    for (std::size_t row = 0; row < run.rows.size(); ++row) {
      EXPECT_EQ(run.rows[row].colours, single.rows[row].colours) << row;
      EXPECT_EQ(run.rows[row].backgrounds, single.rows[row].backgrounds) << row;
    }
  }
}

// A key stops the live view: the frame stays, "^C" takes the place of its status line, and the
// console is given back.
TEST(WindowsWatch, StopsTheLiveViewAtAKey) {
  const TempFolder folder(testFolderBase());
  writeFile(folder.path() / "a1.jpg");
  writeFile(folder.path() / "a3.jpg");
  ConsoleRequest request = onConsole("--watch --timeout 30", folder.path());
  request.runEvents = "q";
  request.afterCharacters = 2 * 120;
  const ConsoleRun run = runInConsole(request);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_GE(run.runEventsAt, 0) << "the watch ended before its first frame";
  expectConsoleGivenBack(run);
  const ConsoleRun single = runInConsole(onConsole("", folder.path()));
  ASSERT_TRUE(single.ran);
  EXPECT_EQ(screenText(run), screenText(single) + L"^C\n");
}
