// The real binary while a slow folder is read (its directory reads slowed down by the fault
// library, support/fault_shim_linux.cpp): the progress line on a terminal, gone before the
// report, and a key that stops the reading; redirected output stays as it is.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/colour_lines.h"
#include "support/fault_shim.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace {

// Erases a progress line: back to the start of the line, clear to its end.
const std::string erase = "\r\x1b[K";

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// The fault library's slowed reads, of that folder only.
std::vector<std::string> slowed(const TempFolder& folder, int milliseconds) {
  return faultEnvironment({"GAPWARDEN_FAULT_READ_FOLDER=" + folder.path().string(),
                           "GAPWARDEN_FAULT_READ_DELAY_MS=" + std::to_string(milliseconds)});
}

// What the terminal shows after the last progress line was erased.
std::string afterTheProgressLine(const std::string& screen) {
  const std::size_t erased = screen.rfind(erase);
  return erased == std::string::npos ? screen : screen.substr(erased + erase.size());
}

// A folder whose reading takes more than a second: each directory read waits 700 ms.
class SlowFolder : public testing::Test {
 protected:
  void SetUp() override { folder_.addFiles({"img1.jpg", "img2.jpg", "img4.jpg"}); }
  std::string target() const { return folder_.path().string(); }
  std::vector<std::string> slowReads(int milliseconds = 700) const {
    return slowed(folder_, milliseconds);
  }

  TempFolder folder_;
};

}  // namespace

TEST_F(SlowFolder, ShowsProgressAndErasesItBeforeTheReport) {
  const TerminalRun plain = runOnTerminal({target()}, {});
  ASSERT_EQ(plain.exitCode, 0);

  TerminalSetup setup;
  setup.environment = slowReads();
  const TerminalRun run = runOnTerminal({target()}, setup);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.modeKept);
  const std::size_t progress = run.screen.find("\rreading " + folder_.withSeparator() + ": ");
  ASSERT_NE(progress, std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find(" names (", progress), std::string::npos) << run.screen;
  // The count moves with every directory read, long before a batch of entries is full.
  EXPECT_NE(run.screen.find(": 3 names (", progress), std::string::npos) << run.screen;
  // The report comes once the line is erased, as a run without a progress line shows it.
  EXPECT_EQ(afterTheProgressLine(run.screen), plain.screen.substr(plain.screen.find("3 FILES")))
      << run.screen;

  setup.environment.push_back("TERM=dumb");  // a terminal that can't clear a line
  EXPECT_EQ(runOnTerminal({target()}, setup).screen.find("reading"), std::string::npos);
}

TEST_F(SlowFolder, ShowsNoProgressWhenQuietOrNotOnATerminal) {
  TerminalSetup setup;
  setup.environment = slowReads();
  for (const char* quiet : {"-q", "--quiet"}) {
    SCOPED_TRACE(quiet);
    const TerminalRun run = runOnTerminal({quiet, target()}, setup);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.screen.find("reading"), std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find("3 FILES BELONGING"), std::string::npos) << run.screen;
  }

  const BinaryRun reference = runBinary({target()}, BinarySetup{});
  BinarySetup piped;
  piped.environment = slowReads();
  const BinaryRun run = runBinary({target()}, piped);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, reference.output);
  EXPECT_EQ(run.errors, "");
}

// Standard output in a file, standard error on the terminal: the file holds the report's
// bytes alone, the terminal the progress line, erased.
TEST_F(SlowFolder, KeepsRedirectedOutputAsItIs) {
  const BinaryRun reference = runBinary({target()}, BinarySetup{});
  TempFolder output;
  TerminalSetup setup;
  setup.environment = slowReads();
  setup.outputFile = (output.path() / "report.txt").string();
  const TerminalRun run = runOnTerminal({target()}, setup);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(contentsOf(setup.outputFile), reference.output);
  EXPECT_NE(run.screen.find("reading " + folder_.withSeparator()), std::string::npos);
  EXPECT_TRUE(run.screen.ends_with(erase)) << run.screen;
}

// Each read waits two seconds: the key at half a second comes while the first read has not
// returned, and the run ends without waiting for it, before anything of the report.
TEST_F(SlowFolder, StopsAtAKeyWhileAReadHasNotReturned) {
  TerminalSetup setup;
  setup.environment = slowReads(2000);
  setup.pauseMilliseconds = 500;
  setup.keysAfterPause = "x";
  const TerminalRun run = runOnTerminal({target()}, setup);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.signal, 0);
  EXPECT_TRUE(run.modeKept);
  EXPECT_TRUE(run.screen.ends_with("^C\r\n")) << run.screen;
  EXPECT_EQ(run.screen.find("FILES BELONGING"), std::string::npos) << run.screen;

  // Into a file, the "^C" ends the report as a key stops any report; beside an answer, it goes
  // to standard error.
  TempFolder output;
  setup.outputFile = (output.path() / "report.txt").string();
  EXPECT_EQ(runOnTerminal({target()}, setup).exitCode, 0);
  EXPECT_EQ(contentsOf(setup.outputFile), "^C\n");
  // The answer is not complete, and its exit code says so.
  const TerminalRun answer = runOnTerminal({"--missing", target()}, setup);
  EXPECT_EQ(answer.exitCode, 130);
  EXPECT_EQ(contentsOf(setup.outputFile), "");
  EXPECT_TRUE(answer.screen.ends_with("^C\r\n")) << answer.screen;
}

TEST_F(SlowFolder, ErasesItsProgressLineWhenStoppedAndShowsItAgainOnceContinued) {
  // The line stands from 1 s on; the stop comes at 1.5 s, while the folder is still read.
  StoppedSetup setup;
  setup.environment = slowReads();
  setup.stopAfterMilliseconds = 1500;
  const StoppedRun stopped = runStoppedOnTerminal({target()}, setup);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_TRUE(stopped.modeGivenBack);
  EXPECT_NE(stopped.screenAtStop.find("reading "), std::string::npos) << stopped.screenAtStop;
  EXPECT_TRUE(stopped.screenAtStop.ends_with(erase)) << stopped.screenAtStop;
  const std::string afterStop = stopped.run.screen.substr(stopped.screenAtStop.size());
  EXPECT_TRUE(afterStop.starts_with("\rreading ")) << afterStop;
  EXPECT_EQ(stopped.run.exitCode, 0);
  EXPECT_TRUE(stopped.run.modeKept);
  EXPECT_TRUE(stopped.run.screen.ends_with("^C\r\n")) << stopped.run.screen;
}

TEST(SlowTree, ShowsItsFoldersInTheProgressLineAndStopsAtAKey) {
  TempFolder tree;
  tree.addFiles({"a/f1.exr", "a/f3.exr", "b/g1.exr", "b/g2.exr"});
  const std::string slowFolder = (tree.path() / "b").string();
  TerminalSetup setup;
  setup.environment = faultEnvironment(
      {"GAPWARDEN_FAULT_READ_FOLDER=" + slowFolder, "GAPWARDEN_FAULT_READ_DELAY_MS=700"});
  const TerminalRun run = runOnTerminal({"-r", tree.path().string()}, setup);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.screen.find(" folders read, "), std::string::npos) << run.screen;
  EXPECT_TRUE(afterTheProgressLine(run.screen)
                  .ends_with("3 FOLDERS READ, 2 SEQUENCES, 1 MISSING NUMBER\r\n"))
      << run.screen;
  // The coloured line of the first folder, then the progress line: neither leaves a colour.
  EXPECT_NE(run.screen.find("\x1b[0;1;38;5;196m[2]"), std::string::npos) << run.screen;
  EXPECT_EQ(lineThatKeepsItsColour(run.screen), "") << run.screen;

  setup.environment = faultEnvironment(
      {"GAPWARDEN_FAULT_READ_FOLDER=" + slowFolder, "GAPWARDEN_FAULT_READ_DELAY_MS=2000"});
  setup.pauseMilliseconds = 500;
  setup.keysAfterPause = "x";
  const TerminalRun stopped = runOnTerminal({"-r", tree.path().string()}, setup);
  EXPECT_EQ(stopped.exitCode, 0);
  EXPECT_TRUE(stopped.modeKept);
  EXPECT_TRUE(stopped.screen.ends_with("^C\r\n")) << stopped.screen;
  EXPECT_EQ(stopped.screen.find("FOLDERS READ"), std::string::npos) << stopped.screen;
}

TEST(HungFolder, StopsAtAKeyWhileItsTestHasNotReturned) {
  // Every stat waits while the hold file is there, as on a mount that hangs: the path's and the
  // folder's tests among them. The hold goes once the run has ended, or after 10 s, when a key
  // typed at 0.3 s should have ended it long before.
  TempFolder folder;
  folder.addFiles({"img1.jpg", "img3.jpg"});
  TempFolder holds;
  const std::filesystem::path hold = holds.path() / "hold";
  TerminalSetup setup;
  setup.environment = faultEnvironment({"GAPWARDEN_FAULT_STAT_HOLD=" + hold.string()});
  setup.pauseMilliseconds = 300;
  setup.keysAfterPause = "x";
  // Without a separator the path's kind is asked first; with one, only the folder is tested;
  // a tree's paths are asked whether they are files first.
  const std::vector<std::vector<std::string>> commands = {
      {folder.path().string()}, {folder.withSeparator()}, {"-r", folder.withSeparator()}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.front());
    std::ofstream{hold};
    std::atomic<bool> ended{false};
    bool releasedWhileRunning = false;
    std::thread release([&] {
      for (int waited = 0; waited < 10000 && !ended; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      releasedWhileRunning = !ended;
      std::filesystem::remove(hold);
    });
    const TerminalRun run = runOnTerminal(command, setup);
    ended = true;
    release.join();
    EXPECT_FALSE(releasedWhileRunning);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.modeKept);
    EXPECT_TRUE(run.screen.ends_with("^C\r\n")) << run.screen;
    EXPECT_EQ(run.screen.find("FILES BELONGING"), std::string::npos) << run.screen;
  }
}
