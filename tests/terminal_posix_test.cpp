// The real binary on a pseudo-terminal: colours, keys and the terminal's mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <fstream>
#include <sstream>
#include <string>

#include "support/colour_lines.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace {

std::string contentsOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// The end of a long text, for a failure's message.
std::string lastBytes(const std::string& text) {
  return text.substr(text.size() - std::min<std::size_t>(200, text.size()));
}

// A folder whose path is about 3,000 bytes long: it starts every line of its report.
std::filesystem::path deepFolder(const TempFolder& root) {
  std::filesystem::path deep = root.path();
  while (deep.string().size() < 3000) deep /= std::string(200, 'd');
  std::filesystem::create_directories(deep);
  return deep;
}

// A folder whose report outgrows the terminal's buffer at its first depth: lines thousands of
// bytes long (the folder part starts every line), 208 sequences. The tool then waits on the
// terminal until it is read, and a key or a signal comes in the middle of the report.
std::filesystem::path longReportFolder(const TempFolder& root) {
  const std::filesystem::path deep = deepFolder(root);
  for (char first = 'a'; first <= 'z'; ++first) {
    for (char second = 'a'; second <= 'h'; ++second) {
      const std::string prefix = std::string(1, first) + second;
      std::ofstream{deep / (prefix + "1_b1.jpg")};
      std::ofstream{deep / (prefix + "3_b2.jpg")};
    }
  }
  return deep;
}

// A folder whose report is about `megabytes` long: every line starts with the folder's long
// path, and each of its sequences has a gap.
std::filesystem::path folderWithALongReport(const TempFolder& root, int megabytes) {
  const std::filesystem::path deep = deepFolder(root);
  const int sequences = megabytes * 1024 * 1024 / 3000 + 1;
  for (int i = 0; i < sequences; ++i) {
    std::string prefix = "s";
    for (int letters = i, count = 0; count < 3; letters /= 26, ++count) {
      prefix += static_cast<char>('a' + letters % 26);
    }
    std::ofstream{deep / (prefix + "_1.jpg")};
    std::ofstream{deep / (prefix + "_3.jpg")};
  }
  return deep;
}

}  // namespace

TEST(Terminal, ShowsColoursAndGivesTheTerminalBack) {
  TempFolder folder;
  folder.addFiles({"img1.jpg", "img2.jpg", "img4.jpg"});
  const TerminalRun run = runOnTerminal({folder.path().string()}, {});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.modeKept);
  EXPECT_NE(run.screen.find("img\x1b[0;1m" "1..2\x1b[0;1;38;5;196m[3]\x1b[0;1m" "4\x1b[0m.jpg"
                            "\x1b[0;1;38;5;136m  (1/4 missing)"),
            std::string::npos)
      << run.screen;
  EXPECT_EQ(lineThatKeepsItsColour(run.screen), "");
  EXPECT_TRUE(run.screen.ends_with("missing)\x1b[0m\r\n\r\n")) << run.screen;

  const TerminalRun usage = runOnTerminal({}, {});
  EXPECT_EQ(usage.exitCode, 1);
  EXPECT_TRUE(usage.modeKept);
  EXPECT_NE(usage.screen.find("\x1b[0;1m-a\x1b[0m sums-up"), std::string::npos) << usage.screen;
}

TEST(Terminal, ColoursFollowTheChoiceAndTheEnvironment) {
  TempFolder folder;
  folder.addFiles({"img1.jpg", "img3.jpg"});
  const std::string target = folder.path().string();
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    bool coloured;
  };
  const Case cases[] = {
      {{target}, {}, true},
      {{"--color=auto", target}, {}, true},
      {{"--color=never", target}, {}, false},
      {{target}, {"NO_COLOR=1"}, false},
      {{target}, {"NO_COLOR="}, true},  // set but empty counts as not set
      {{"--color=always", target}, {"NO_COLOR=1"}, true},
      {{target}, {"TERM=dumb"}, false},
      {{"--color=always", target}, {"TERM=dumb"}, true},
      {{}, {"NO_COLOR=1"}, false},  // the usage text on standard error
      {{"--color=never"}, {}, false},
      {{}, {}, true},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& part : c.environment) trace += part + " ";
    for (const std::string& part : c.arguments) trace += part + " ";
    SCOPED_TRACE(trace);
    TerminalSetup setup;
    setup.environment = c.environment;
    const TerminalRun run = runOnTerminal(c.arguments, setup);
    EXPECT_EQ(run.exitCode, c.arguments.empty() || c.arguments.back() != target ? 1 : 0);
    EXPECT_TRUE(run.modeKept);
    EXPECT_EQ(run.screen.find('\x1b') != std::string::npos, c.coloured) << run.screen;
  }
}

TEST(Terminal, KeepsColoursOutOfRedirectedOutput) {
  TempFolder folder;
  folder.addFiles({"img1.jpg", "img3.jpg"});
  TempFolder outputFolder;
  const std::filesystem::path output = outputFolder.path() / "report.txt";
  TerminalSetup toFile;
  toFile.outputFile = output.string();
  const TerminalRun run = runOnTerminal({folder.path().string()}, toFile);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.modeKept);
  const std::string written = contentsOf(output);
  EXPECT_NE(written.find("img1[2]3.jpg  (1/3 missing)\n"), std::string::npos) << written;
  EXPECT_EQ(written.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.screen, "");  // nothing reaches standard error's terminal
}

TEST(Terminal, DiscardsKeysTypedBeforeItStarted) {
  TempFolder folder;
  folder.addFiles({"img1.jpg", "img3.jpg"});
  for (const char* key : {"x", "\x1b[A", "\x03"}) {
    SCOPED_TRACE(key + 1);
    TerminalSetup typedAhead;
    typedAhead.keysBeforeStart = key;
    const TerminalRun run = runOnTerminal({folder.path().string()}, typedAhead);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.modeKept);
    // The terminal itself may echo a key typed before the start; the tool writes no "^C".
    const std::size_t report = run.screen.find("FILES BELONGING");
    EXPECT_NE(run.screen.find("(1/3 missing)"), std::string::npos) << run.screen;
    EXPECT_EQ(run.screen.find("^C", report), std::string::npos) << run.screen;
  }
}

TEST(Terminal, StopsALongReportAtCtrlC) {
  TempFolder root;
  const std::filesystem::path folder = longReportFolder(root);
  TerminalSetup ctrlC;
  ctrlC.pauseMilliseconds = 300;
  ctrlC.keysAfterPause = "\x03";
  const TerminalRun run = runOnTerminal({folder.string()}, ctrlC);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.modeKept);
  EXPECT_NE(run.screen.find("- 208 sequences at depth 1"), std::string::npos);
  EXPECT_TRUE(run.screen.ends_with("\x1b[0m^C\r\n")) << lastBytes(run.screen);
  EXPECT_EQ(run.screen.find("at depth 2"), std::string::npos);
}

TEST(Terminal, GivesTheTerminalBackWhenASignalEndsIt) {
  // Each signal comes while the tool waits on the terminal in the middle of a coloured report.
  TempFolder root;
  const std::filesystem::path folder = longReportFolder(root);
  // The crash signals end it as a crash does, with the terminal given back first.
  for (const int signalNumber :
       {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
        SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGIO, SIGPWR, SIGSTKFLT,
        SIGRTMIN, SIGRTMIN + 5, SIGRTMAX, SIGINT}) {
    SCOPED_TRACE(strsignal(signalNumber));
    TerminalSetup signalled;
    signalled.pauseMilliseconds = 300;
    signalled.signalAfterPause = signalNumber;
    const TerminalRun run = runOnTerminal({folder.string()}, signalled);
    EXPECT_TRUE(run.modeKept);
    EXPECT_NE(run.screen.find("- 208 sequences at depth 1"), std::string::npos);
    if (signalNumber == SIGINT) {
      // Ctrl+C sent as a signal stops the report as the key does.
      EXPECT_EQ(run.signal, 0);
      EXPECT_EQ(run.exitCode, 0);
      // The "^C" in the terminal's own colours: every line reset its colour before its end.
      EXPECT_TRUE(run.screen.ends_with("^C\r\n")) << lastBytes(run.screen);
      EXPECT_EQ(lineThatKeepsItsColour(run.screen), "") << lastBytes(run.screen);
    } else {
      // Ended by the same signal, the colours reset last.
      EXPECT_EQ(run.signal, signalNumber);
      EXPECT_TRUE(run.screen.ends_with("\x1b[0m")) << lastBytes(run.screen);
    }
  }
}

TEST(Terminal, GivesTheTerminalBackWhileStoppedAndTakesKeysAgainOnceContinued) {
  // SIGTSTP comes while the tool waits on the terminal in the middle of a coloured report.
  TempFolder root;
  const std::filesystem::path folder = longReportFolder(root);
  const StoppedRun stopped = runStoppedOnTerminal({folder.string()}, {});
  EXPECT_TRUE(stopped.stopped);
  EXPECT_TRUE(stopped.modeGivenBack);
  EXPECT_TRUE(stopped.screenAtStop.ends_with("\x1b[0m")) << lastBytes(stopped.screenAtStop);
  // Continued, a key stops the report: the key mode is set again.
  const TerminalRun& run = stopped.run;
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.modeKept);
  EXPECT_TRUE(run.screen.ends_with("\x1b[0m^C\r\n")) << lastBytes(run.screen);
  EXPECT_EQ(run.screen.find("at depth 2"), std::string::npos);
}

TEST(Terminal, StopsPromptlyAtAKeyOnASlowTerminal) {
  // At 100 KB/s the 8 MB report would take 80 s; a key typed while it is written stops it.
  // Ctrl+C comes at 0.4 s, the other keys at 1 s.
  TempFolder root;
  const std::filesystem::path folder = folderWithALongReport(root, 8);
  struct Case {
    const char* name;
    const char* key;
    int atMilliseconds;
  };
  for (const Case& c : {Case{"x", "x", 1000}, Case{"Ctrl+C", "\x03", 400},
                        Case{"arrow up", "\x1b[A", 1000}}) {
    SCOPED_TRACE(c.name);
    SlowTerminalSetup slow;
    slow.key = c.key;
    slow.keyAfterMilliseconds = c.atMilliseconds;
    const SlowTerminalRun run = runOnSlowTerminal({folder.string()}, slow);
    EXPECT_FALSE(run.killed);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.modeKept);
    EXPECT_GT(run.bytesBeforeKey, 10'000u);
    EXPECT_TRUE(run.afterKey.ends_with("\x1b[0m^C\r\n")) << lastBytes(run.afterKey);
    // What the pseudo-terminal already held (about 12 KB on Linux), the piece the tool was
    // writing (4 KiB) and the stop; a report written in larger pieces shows them all here.
    EXPECT_LT(run.afterKey.size(), 24'576u);
  }
}
