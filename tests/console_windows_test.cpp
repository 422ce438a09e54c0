// Gapwarden.exe on a console of its own: what the screen shows, in which colours, and which
// key presses stop a report.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pseudo_console_windows.h"
#include "support/run_binary_windows.h"
#include "support/temp_folder.h"
#include "support/utf8_windows.h"

namespace fs = std::filesystem;

namespace {

std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// Colour digits for a row: each piece is a colour digit and the piece's text.
std::string colours(std::initializer_list<std::pair<char, std::wstring>> pieces) {
  std::string digits;
  for (const auto& [digit, text] : pieces) digits.append(text.size(), digit);
  return digits;
}

ConsoleRequest onFolder(const fs::path& folder) {
  ConsoleRequest request;
  request.tail = folder.wstring();
  return request;
}

// The console as the holder sets it before the run: blue on green, processed output without
// wrap, processed, line and echo input.
constexpr unsigned holdersAttribute = FOREGROUND_BLUE | BACKGROUND_GREEN;
constexpr unsigned holdersOutputMode = ENABLE_PROCESSED_OUTPUT;
constexpr unsigned defaultInputMode = 7;

}  // namespace

TEST(WindowsConsole, ShowsTheReportInItsColours) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"img1.jpg", "img2.jpg", "img4.jpg", "notes.txt"});
  const std::wstring base = widen(folder.withSeparator());
  const ConsoleRun run = runInConsole(onFolder(folder.path()));
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.exitCode, 0u);
  ASSERT_EQ(run.rows.size(), 5u);
  EXPECT_EQ(screenText(run), L"3 FILES BELONGING TO ONE OR MORE SEQUENCES\n"
                             L"- 1 sequence:   [red]=missing\n" +
                                 base + L"img1..2[3]4.jpg  (1/4 missing)\n\n");
  EXPECT_EQ(run.rows[0].colours, std::string(run.rows[0].text.size(), '7'));
  EXPECT_EQ(run.rows[1].colours, colours({{'7', L"- 1 sequence:   "}, {'c', L"[red]"},
                                          {'7', L"=missing"}}));
  EXPECT_EQ(run.rows[2].colours,
            colours({{'7', base + L"img"}, {'f', L"1..2"}, {'c', L"[3]"}, {'f', L"4"},
                     {'7', L".jpg"}, {'e', L"  (1/4 missing)"}}));
  // The console's own background under every colour, and its attribute and modes as they
  // were before the run.
  for (const ScreenRow& row : run.rows) {
    EXPECT_EQ(row.backgrounds, std::string(row.text.size(), '2'));
  }
  EXPECT_EQ(run.attribute, holdersAttribute);
  EXPECT_EQ(run.outputMode, holdersOutputMode);
  EXPECT_EQ(run.inputMode, defaultInputMode);
}

TEST(WindowsConsole, ShowsTheUsageInItsColours) {
  const ConsoleRun run = runInConsole({});
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.exitCode, 1u);
  ASSERT_EQ(run.rows.size(), 8u);
  const std::wstring indent(9, L' ');
  EXPECT_EQ(run.rows[1].colours, std::string(run.rows[1].text.size(), 'f'));
  EXPECT_EQ(run.rows[3].colours,
            colours({{'7', indent}, {'f', L"-a"}, {'7', L" sums-up "}, {'f', L"a"},
                     {'7', L"ll sequences even complete ones (no missing elements)"}}));
  EXPECT_EQ(run.rows[6].text,
            indent + L"command as is: \"Gapwarden -h D:\\my\\path > listing.htm\"");
  EXPECT_EQ(run.rows[6].colours,
            colours({{'7', indent + L"command as is: \"Gapwarden -h D:\\my\\path"},
                     {'f', L" > listing.htm"}, {'7', L"\""}}));
  EXPECT_EQ(run.attribute, holdersAttribute);
}

// Bytes written to a console with WriteFile are decoded with the console's OEM code page, so
// an é of the ANSI code page would show as another letter.
TEST(WindowsConsole, ShowsNamesAsTheirCharacters) {
  if (GetACP() != 1252) GTEST_SKIP() << "the names are chosen for code page 1252";
  const TempFolder folder(testFolderBase());
  for (const wchar_t* name : {L"caf\u00e91.jpg", L"caf\u00e93.jpg"}) {
    std::ofstream{folder.path() / name};
  }
  const ConsoleRun run = runInConsole(onFolder(folder.path()));
  ASSERT_TRUE(run.ran);
  ASSERT_GE(run.rows.size(), 3u);
  EXPECT_EQ(run.rows[2].text,
            widen(folder.withSeparator()) + L"caf\u00e91[2]3.jpg  (1/3 missing)");
}

TEST(WindowsConsole, KeepsColoursOutOfRedirectedOutput) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"img1.jpg", "img3.jpg"});
  const TempFolder work;
  const fs::path file = work.path() / "listing.txt";
  ConsoleRequest request = onFolder(folder.path());
  request.output = file.string();
  const ConsoleRun run = runInConsole(request);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(screenText(run), L"");
  std::ifstream written(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}),
            "2 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n- 1 sequence:   [red]=missing\r\n" +
                folder.withSeparator() + "img1[2]3.jpg  (1/3 missing)\r\n\r\n");
  // The colours went to the console of standard error, which gets its own back at the end.
  EXPECT_EQ(run.attribute, holdersAttribute);
}

namespace {

// A report of one long line, about 25,000 characters with 299 gaps in it: the tool writes it
// to the console in many short pieces (a colour change before and after every gap), and is
// still writing it well after it has started.
void addLongReportNames(const fs::path& folder) {
  for (int i = 1; i < 600; i += 2) {
    std::string number = std::to_string(i);
    number.insert(0, 39 - number.size(), '0');
    std::ofstream{folder / ("shot1" + number + ".jpg")};
  }
}

// The place (row * width + column) of the "^C" a stopped report ends with; -1 for none.
long placeOfStop(const ConsoleRun& run) {
  for (std::size_t row = run.rows.size(); row-- > 0;) {
    const std::size_t column = run.rows[row].text.rfind(L"^C");
    if (column != std::wstring::npos) {
      return static_cast<long>(row * run.width + column);
    }
    if (!run.rows[row].text.empty()) return -1;
  }
  return -1;
}

}  // namespace

// Keys typed before the start were meant for what ran before: they are discarded. A key
// pressed while the report is written stops it at once: the console gets the report in
// pieces of 4,096 characters at most, and the keyboard is read before each piece once a
// piece's worth has gone out since the last look, so that at most two pieces follow the key.
TEST(WindowsConsole, StopsAtAKeyPressOnly) {
  const TempFolder folder(testFolderBase());
  addLongReportNames(folder.path());
  const TempFolder work;
  const fs::path typed = work.path() / "typed.txt";
  std::ofstream(typed, std::ios::binary) << "q\r\nq\r\n";
  constexpr long mostAfterTheKey = 2 * 4096;
  struct Case {
    std::string input;
    std::string typedAhead;
    std::string pressed;
    bool stops;
  };
  const Case cases[] = {
      // The keyboard is the console's input buffer, whatever standard input is: the file's
      // keys are never read. This run's screen is the whole report, for the others.
      {typed.string(), "", "", false},
      {"console", "", "q", true},
      // With no processed input the console delivers Ctrl+C as a key with character 3.
      {"console", "", "ctrl+c", true},
      {"console", "", "shift,ctrl,capslock,release,mouse,focus,size", false},
      {"console", "", "shift,release,q", true},
      {"nul", "", "q", true},
      {"console", "q", "", false},
      {"console", "q", "shift", false},
      {"console", "ctrl+c", "q", true},
  };
  std::wstring wholeReport;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " / ahead: " + c.typedAhead + " / pressed: " + c.pressed);
    ConsoleRequest request = onFolder(folder.path());
    request.input = c.input;
    request.events = c.typedAhead;
    request.runEvents = c.pressed;
    request.afterCharacters = 2000;
    // On a busy machine the holder may see the screen only once the report is done: such a
    // run tells nothing about a key during it, and the case runs again.
    ConsoleRun run = runInConsole(request);
    for (int attempt = 1; attempt < 5 && !c.pressed.empty() && run.ran && run.runEventsAt < 0;
         ++attempt) {
      run = runInConsole(request);
    }
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u);
    // The input mode as it was, however the run ended.
    EXPECT_EQ(run.inputMode, defaultInputMode);
    if (!c.pressed.empty()) {
      ASSERT_GE(run.runEventsAt, 2000) << "the keys came after the end";
    }
    const long stop = placeOfStop(run);
    if (c.stops) {
      EXPECT_GE(stop, run.runEventsAt);
      EXPECT_LE(stop - run.runEventsAt, mostAfterTheKey);
    } else if (wholeReport.empty()) {
      wholeReport = screenText(run);
      EXPECT_EQ(stop, -1);
      EXPECT_TRUE(wholeReport.ends_with(L"  (299/599 missing)\n\n"));
    } else {
      EXPECT_EQ(screenText(run), wholeReport);
    }
  }
}

// A list (--from) whose writer keeps the tool waiting: a key still stops it at once. The pipe
// is read on a thread of its own, so that the keyboard is looked at while it waits.
TEST(WindowsConsole, StopsAtAKeyWhileAListIsSlow) {
  ConsoleRequest request;
  request.input = "idle";
  request.tail = L"--from -";
  request.runEvents = "q";
  request.afterCharacters = 0;
  const ConsoleRun run = runInConsole(request);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_NE(screenText(run).find(L"^C"), std::wstring::npos) << toUtf8(screenText(run));
}

// With standard input redirected, the console keeps processed input and Ctrl+C reaches the
// tool as a control event: the tool goes on and writes its whole report.
TEST(WindowsConsole, GoesOnThroughControlEvents) {
  const TempFolder folder(testFolderBase());
  // Enough names that the listing takes a while after the console is prepared; one complete
  // sequence, so that the report is the totals line alone.
  constexpr int names = 2000;
  for (int i = 1; i <= names; ++i) std::ofstream{folder.path() / ("img" + std::to_string(i))};
  const std::string report =
      std::to_string(names) + " FILES BELONGING TO ONE OR MORE SEQUENCES\r\n";
  const TempFolder work;
  const fs::path file = work.path() / "listing.txt";
  for (const char* event : {"ctrl+c", "ctrl+break"}) {
    SCOPED_TRACE(event);
    ConsoleRequest request = onFolder(folder.path());
    request.input = "nul";
    request.output = file.string();
    request.controlEvent = event;
    const ConsoleRun run = runInConsole(request);
    ASSERT_TRUE(run.ran);
    EXPECT_TRUE(run.eventWhileRunning);
    EXPECT_EQ(run.exitCode, 0u);
    std::ifstream written(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), report);
  }
}

namespace {

// Keeps the read delay of the slowed copy of the tool for the life of a test: it inherits the
// variable through the console holder.
class ReadDelay {
 public:
  explicit ReadDelay(int milliseconds) {
    SetEnvironmentVariableW(L"GAPWARDEN_TEST_READ_DELAY_MS",
                            std::to_wstring(milliseconds).c_str());
  }
  ~ReadDelay() { SetEnvironmentVariableW(L"GAPWARDEN_TEST_READ_DELAY_MS", nullptr); }
  ReadDelay(const ReadDelay&) = delete;
  ReadDelay& operator=(const ReadDelay&) = delete;
};

// The tool whose every directory read waits, on a folder: a slow folder.
ConsoleRequest onSlowFolder(const std::wstring& tail) {
  ConsoleRequest request;
  request.program = windowsPathOf(GAPWARDEN_SLOW_READS_BINARY);
  request.tail = tail;
  return request;
}

}  // namespace

// Each directory read waits 300 ms: three files take about two seconds to read. A Shift press,
// which stops nothing, goes in once something stands on the first row: the progress line,
// since the report takes three rows. Then the line is gone: the screen is the report's alone.
TEST(WindowsConsole, ShowsProgressWhileAFolderIsReadAndErasesIt) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"img1.jpg", "img2.jpg", "img4.jpg"});
  const ConsoleRun plain = runInConsole(onFolder(folder.path()));
  ASSERT_TRUE(plain.ran);
  const ReadDelay delay(300);
  for (const wchar_t* quiet : {L"", L"--quiet "}) {
    SCOPED_TRACE(quiet[0] == L'\0' ? "not quiet" : "quiet");
    ConsoleRequest request = onSlowFolder(quiet + folder.path().wstring());
    request.runEvents = "shift";
    request.afterCharacters = 10;
    const ConsoleRun run = runInConsole(request);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u);
    const bool lineShown = run.runEventsAt >= 10 && run.runEventsAt < static_cast<long>(run.width);
    EXPECT_EQ(lineShown, quiet[0] == L'\0') << run.runEventsAt;
    EXPECT_EQ(screenText(run), screenText(plain));
    ASSERT_EQ(run.rows.size(), plain.rows.size());
    for (std::size_t row = 0; row < run.rows.size(); ++row) {
      EXPECT_EQ(run.rows[row].colours, plain.rows[row].colours);
    }
  }
}

// Standard output into a file: the file holds the report's bytes alone; the console, which is
// standard error, showed the progress line and is blank again.
TEST(WindowsConsole, KeepsTheProgressLineOutOfRedirectedOutput) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"img1.jpg", "img3.jpg"});
  const ExeRun reference = runCommandLine(commandLineWith(folder.path().wstring()));
  const TempFolder work;
  const fs::path file = work.path() / "listing.txt";
  const ReadDelay delay(400);
  ConsoleRequest request = onSlowFolder(folder.path().wstring());
  request.output = file.string();
  const ConsoleRun run = runInConsole(request);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(screenText(run), L"");
  std::ifstream written(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), reference.output);
}

// Each read waits three seconds: the key, once the progress line shows, comes while a read has
// not returned, and stops the reading of a folder and of a tree at once.
TEST(WindowsConsole, StopsAtAKeyWhileAFolderIsRead) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"img1.jpg", "img2.jpg", "img4.jpg"});
  const ReadDelay delay(3000);
  for (const wchar_t* options : {L"", L"--recursive "}) {
    ConsoleRequest request = onSlowFolder(options + folder.path().wstring());
    request.runEvents = "q";
    request.afterCharacters = 10;
    const ConsoleRun run = runInConsole(request);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(screenText(run), L"^C\n") << toUtf8(screenText(run));
  }
}

namespace {

// "frame F line A" to "frame F line B", each followed by "\n".
std::wstring frameLines(int frame, int first, int last) {
  std::wstring text;
  for (int line = first; line <= last; ++line) {
    text += L"frame " + std::to_wstring(frame) + L" line " + std::to_wstring(line) + L"\n";
  }
  return text;
}

}  // namespace

// The live view's drawing on a console of 2,000 rows, through the drawer: a frame that reaches
// past the buffer's end scrolls it, as a report's lines do; one taller than the buffer keeps
// its last rows; the next frame is drawn over the one before, in its colours, and clears the
// rows it leaves.
TEST(WindowsConsole, DrawsLiveFramesInPlace) {
  struct Case {
    const wchar_t* arguments;  // the drawer's: the start row, then each frame's lines
    std::size_t firstRow;      // of what is compared: the rows from here to the end
    std::wstring rows;
  };
  const Case cases[] = {
      // Nine rows from row 1995: the buffer scrolls by four, "before" with it.
      {L"1995 8", 1990, L"before\n" + frameLines(1, 1, 8)},
      {L"1995 8 2", 1990, L"before\n" + frameLines(2, 1, 2)},
      // 2,006 rows: the last 2,000 stay.
      {L"0 2005", 0, frameLines(1, 7, 2005)},
      {L"0 2005 1", 0, frameLines(2, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.arguments));
    ConsoleRequest request;
    request.program = windowsPathOf(GAPWARDEN_LIVE_VIEW_DRAWER);
    request.tail = c.arguments;
    const ConsoleRun run = runInConsole(request);
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_GE(run.rows.size(), c.firstRow);
    std::wstring shown;
    for (std::size_t row = c.firstRow; row < run.rows.size(); ++row) {
      shown += run.rows[row].text + L"\n";
      if (run.rows[row].text.starts_with(L"frame")) {
        EXPECT_EQ(run.rows[row].colours, std::string(run.rows[row].text.size(), 'c')) << row;
      }
    }
    // The cursor's row, where the last frame's empty status line stands, ends the screen.
    EXPECT_EQ(shown, c.rows + L"\n");
  }
}
