// The real Gapwarden.exe on real folders, started with exact command lines, standard output
// redirected to a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_binary_windows.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Copies each char into one wchar_t without decoding, which is right for ASCII only. The paths
// passed through it, the temporary folder's among them, must therefore be plain ASCII.
std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// For command lines that differ only in what follows the program's name; tests that vary the name
// or its quotes call `runCommandLine` themselves.
ExeRun runWithTail(const std::string& tail) { return runCommandLine(commandLineWith(widen(tail))); }

// Compared whole with standard output: unlike the POSIX binary, this one writes its usage there
// and leaves standard error empty. Lines end with CR LF.
const std::string usageText =
    "Usage:\r\n"
    "         Gapwarden [-a] [-h] \"C:\\path\\to\\folder[\\mypic??_*.jpg]\"\r\n"
    "Options:\r\n"
    "         -a sums-up all sequences even complete ones (no missing elements)\r\n"
    "\r\n"
    "         -h forces html output of the colors. In this mode, use the\r\n"
    "         command as is: \"Gapwarden -h D:\\my\\path > listing.htm\"\r\n";

// These strings are joined in the order in which a line changes colour. Each one closes the span
// before it, so some span must already be open when the first of them is used.
const std::string numberSpan = "</span><span style='color:black;font-weight:bold'>";
const std::string plainSpan = "</span><span style='color:black'>";
const std::string missingSpan = "</span><span style='color:red'>";
const std::string completeSpan = "</span><span style='color:green'>";
const std::string incompleteSpan = "</span><span style='color:orange'>";

}  // namespace

// None of these lines leaves anything behind the program's name except blanks, and each must give
// the usage with exit code 1. In the last one the open quote swallows "C:\pics" too, so that path
// is not looked at.
TEST(WindowsBinary, WritesTheUsageForAnEmptyTail) {
  const std::wstring program = gapwardenPath();
  // A quote that is never closed makes the whole line the program's name.
  for (const std::wstring& line :
       {L"\"" + program + L"\"", L"\"" + program + L"\"   ", program, program + L"    ",
        std::wstring(L"   "), L"\"" + program + L" C:\\pics"}) {
    SCOPED_TRACE(std::string(line.begin(), line.end()));
    const ExeRun run = runCommandLine(line);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_EQ(run.output, usageText);
    EXPECT_EQ(run.errors, "");
  }
}

// The tail is checked as raw text and not as split arguments. Options are recognised only at its
// beginning and in an exact form; from the first thing that isn't one, the rest is a single path,
// blanks and dashes included.
TEST(WindowsBinary, ReadsTheTailAsWindowsHandsItOver) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"cap1.png", "cap2.png", "img1.jpg", "img2.jpg", "img4.jpg"});
  const std::string base = folder.withSeparator();
  const std::string bare = folder.path().string();
  const std::string imgLine = base + "img1..2[3]4.jpg  (1/4 missing)\r\n";
  const std::string capLine = base + "cap1..2.png  (2 elements)\r\n";
  const std::string totals = "5 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n";
  // Without "-a" the cap sequence is counted in the totals but gets no line; `all` has the line,
  // placed before img.
  const std::string gaps = totals + "- 2 sequences:   [red]=missing\r\n" + imgLine + "\r\n";
  const std::string all = totals + "- 2 sequences:   [red]=missing\r\n" + capLine + imgLine + "\r\n";
  const std::wstring program = gapwardenPath();
  const std::wstring quoted = L"\"" + program + L"\"";
  struct Case {
    std::wstring commandLine;
    std::string output;
    unsigned long exitCode;
  };
  // Blanks around the path, quotes and extra backslashes make no difference. A second blank after
  // "-h", an option inside the quotes, a capital "-A" or a "-a" behind the path does: each becomes
  // part of the folder's name. After "-a -a" a further "-h" is no longer taken as an option
  // either.
  const Case cases[] = {
      {quoted + L" " + widen(bare), gaps, 0},
      {quoted + L" " + widen(base), gaps, 0},
      {quoted + L" " + widen(bare + "\\\\\\"), gaps, 0},
      {quoted + L" \"" + widen(bare) + L"\"", gaps, 0},
      {quoted + L"   " + widen(bare) + L"   ", gaps, 0},
      // A character right after the closing quote begins the tail.
      {quoted + L"-a " + widen(bare), all, 0},
      {program + L" -a " + widen(bare), all, 0},
      // After an unquoted name a tab belongs to the tail, so "-a" is no longer an option.
      {program + L"\t-a " + widen(bare),
       "Error: folder \"-a " + base + "\" doesn't exist\r\n", 2},
      {quoted + L" \"-a " + widen(bare) + L"\"",
       "Error: folder \"-a " + base + "\" doesn't exist\r\n", 2},
      {quoted + L" -h  -a " + widen(bare),
       "Error: folder \"-a " + base + "\" doesn't exist\r\n", 2},
      {quoted + L" -a -a -h " + widen(bare),
       "Error: folder \"-h " + base + "\" doesn't exist\r\n", 2},
      {quoted + L" " + widen(bare) + L" -a",
       "Error: folder \"" + bare + " -a\\\" doesn't exist\r\n", 2},
      {quoted + L" -A " + widen(bare),
       "Error: folder \"-A " + base + "\" doesn't exist\r\n", 2},
      {quoted + L" " + widen(base) + L"img?.jpg",
       "3 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n- 1 sequence:   [red]=missing\r\n" +
           imgLine + "\r\n",
       0},
      {quoted + L" -a \"" + widen(base) + L"*.png\"",
       "2 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n- 1 sequence:   [red]=missing\r\n" +
           capLine + "\r\n",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.commandLine.begin(), c.commandLine.end()));
    const ExeRun run = runCommandLine(c.commandLine);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // The "Error:" texts are expected in standard output, like the report, and without the
    // program's name in front. Only the exit code, 2 against 0, tells them apart for a script.
    EXPECT_EQ(run.output, c.output);
  }
}

TEST(WindowsBinary, TakesBothOptionsInEitherOrder) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"cap1.png", "cap2.png", "img1.jpg", "img3.jpg"});
  const std::string base = folder.withSeparator();
  // The fragment that "-h" writes has no page around it. Lines end with "<br>" and CR LF, and the
  // span opened after the totals is closed only at the very end.
  const std::string html =
      "4 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n<br><span style='color:black'>\r\n"
      "- 2 sequences:   " + missingSpan + "[red]" + plainSpan + "=missing<br>\r\n" + base +
      "cap" + numberSpan + "1..2" + plainSpan + ".png" + completeSpan + "  (2 elements)<br>\r\n" +
      plainSpan + base + "img" + numberSpan + "1" + missingSpan + "[2]" + numberSpan + "3" +
      plainSpan + ".jpg" + incompleteSpan + "  (1/3 missing)<br>\r\n" + plainSpan + "\r\n</span>";
  // Each string ends with a blank, which separates the last option from the path. Repeating the
  // pair "-h -a" changes nothing.
  for (const char* options : {"-a -h ", "-h -a ", "-h -a -h -a "}) {
    SCOPED_TRACE(options);
    const ExeRun run = runWithTail(options + folder.path().string());
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, html);
  }
}

// Covers the ways a folder can yield nothing, each with exit code 2. The numbered files are in
// places or have attributes that keep them out of the listing; "words" has a file that is listed
// but has no number.
TEST(WindowsBinary, EndsWithAMessageWhenThereIsNothingToReport) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"readme.txt", "my.folder/page1.jpg", "only/sub/page2.jpg", "only/.page3.jpg",
                   "words/notes.txt"});
  const fs::path hidden = folder.path() / "only" / "page4.jpg";
  const fs::path system = folder.path() / "only" / "page5.jpg";
  // The temporary creates an empty file and closes it at the end of the statement, before its
  // attributes are set. The braces matter: with parentheses the line would declare a new variable
  // called `hidden`.
  std::ofstream{hidden};
  std::ofstream{system};
  SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(system.c_str(), FILE_ATTRIBUTE_SYSTEM);
  const std::string base = folder.withSeparator();
  struct Case {
    std::string tail;
    std::string output;
  };
  // Wildcards count only in the last part of a path, and only behind a folder: "*.jpg" alone and
  // the "*" before "\x" are read as folder names. A file with a backslash behind it is reported as
  // a folder that doesn't exist.
  const Case cases[] = {
      {base + "missing", "Error: folder \"" + base + "missing\\\" doesn't exist\r\n"},
      {base + "readme.txt\\", "Error: folder \"" + base + "readme.txt\\\" doesn't exist\r\n"},
      {"-h " + base + "missing", "Error: folder \"" + base + "missing\\\" doesn't exist\r\n"},
      {"*.jpg", "Error: folder \"*.jpg\\\" doesn't exist\r\n"},
      {base + "*\\x", "Error: folder \"" + base + "*\\x\\\" doesn't exist\r\n"},
      // A dotted name that is no folder is a pattern: files named so, and there are none.
      {base + "no.folder", "No files found in \"" + base + "\"\r\n"},
      {base + "*.gif", "No files found in \"" + base + "\"\r\n"},
      // Subfolders, a dot-file, a hidden and a system file: nothing is listed.
      {base + "only", "No files found in \"" + base + "only\\\"\r\n"},
      {base + "words", "Files do not belong to any sequence\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const ExeRun run = runWithTail(c.tail);
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(run.output, c.output);
  }

  // A dotted name of an existing folder is that folder, with or without a trailing backslash;
  // its one file makes a sequence that tells nothing, so only the totals line is written.
  for (const std::string& tail : {base + "my.folder\\", base + "my.folder"}) {
    SCOPED_TRACE(tail);
    const ExeRun dotted = runWithTail(tail);
    EXPECT_EQ(dotted.exitCode, 0u);
    // A single file is a sequence for the totals, yet neither the line with the number of
    // sequences nor the closing blank line follows.
    EXPECT_EQ(dotted.output, "1 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n");
  }
}

namespace {

// Sets a variable of the test's environment, which the tool inherits, for the life of a test.
class TestVariable {
 public:
  TestVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~TestVariable() { SetEnvironmentVariableW(name_, nullptr); }
  TestVariable(const TestVariable&) = delete;
  TestVariable& operator=(const TestVariable&) = delete;

 private:
  const wchar_t* name_;
};

}  // namespace

TEST(WindowsBinary, TellsAFolderThatCantBeReadFromOneThatIsMissing) {
  // The copy of the tool whose reads and folder tests fail as the test says.
  const TempFolder folder(testFolderBase());
  folder.addFiles({"img1.jpg", "img3.jpg"});
  const std::string base = folder.withSeparator();
  const std::wstring program = windowsPathOf(GAPWARDEN_SLOW_READS_BINARY);
  struct Case {
    const wchar_t* variable;
    DWORD error;
    unsigned long exitCode;
    std::string output;  // the whole output, or the beginning of the message on standard error
  };
  const std::string cantRead = "Gapwarden: Error: can't read folder \"" + base + "\": ";
  const Case cases[] = {
      {L"GAPWARDEN_TEST_READ_ERROR", ERROR_NOT_READY, 4, cantRead},
      {L"GAPWARDEN_TEST_READ_ERROR", ERROR_BAD_NETPATH, 4, cantRead},
      {L"GAPWARDEN_TEST_READ_ERROR", ERROR_NETNAME_DELETED, 4, cantRead},
      {L"GAPWARDEN_TEST_READ_ERROR", ERROR_ACCESS_DENIED, 4, cantRead},
      {L"GAPWARDEN_TEST_READ_ERROR", ERROR_PATH_NOT_FOUND, 2,
       "No files found in \"" + base + "\"\r\n"},
      {L"GAPWARDEN_TEST_FOLDER_TEST_ERROR", ERROR_NOT_READY, 4, cantRead},
      {L"GAPWARDEN_TEST_FOLDER_TEST_ERROR", ERROR_BAD_NETPATH, 4, cantRead},
      {L"GAPWARDEN_TEST_FOLDER_TEST_ERROR", ERROR_PATH_NOT_FOUND, 2,
       "Error: folder \"" + base + "\" doesn't exist\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.error));
    const TestVariable fault(c.variable, std::to_wstring(c.error));
    const ExeRun run = runCommandLine(L"\"" + program + L"\" " + widen(base), {}, program);
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.exitCode == 4) {
      // On standard error, the system's reason after it on the same line.
      EXPECT_EQ(run.output, "");
      EXPECT_TRUE(run.errors.starts_with(c.output)) << run.errors;
      EXPECT_GT(run.errors.size(), c.output.size() + 2) << run.errors;
      EXPECT_TRUE(run.errors.ends_with("\r\n")) << run.errors;
    } else {
      EXPECT_EQ(run.output, c.output);
    }
  }
}

// A bare "C:" usually means the current folder of that drive; here it must mean the root, as the
// other spellings do. What the root holds depends on the machine, so the run with "*.*" supplies
// the expected output.
TEST(WindowsBinary, TakesADriveLetterAsItsRoot) {
  const ExeRun root = runWithTail("C:\\*.*");
  // Both outcomes are valid: 0 when the root has numbered files, 2 when there is nothing to
  // report.
  EXPECT_TRUE(root.exitCode == 0 || root.exitCode == 2);
  for (const char* tail : {"C:", "C:\\", "\"C:\"", "C:\\\\"}) {
    SCOPED_TRACE(tail);
    const ExeRun run = runWithTail(tail);
    EXPECT_EQ(run.exitCode, root.exitCode);
    EXPECT_EQ(run.output, root.output);
  }
  // A fresh Wine prefix holds only folders at the root of C:.
  if (root.exitCode == 2) {
    EXPECT_EQ(root.output, "No files found in \"C:\\\"\r\n");
  }
}

// Takes a small folder and then a larger one through the plain report, "-a", "-h" and the full
// page. The larger one has the names of the POSIX test's folder, so the two binaries can be
// compared: same padding and counts, CR LF for line ends.
TEST(WindowsBinary, ReportsTheWorkedExamples) {
  const TempFolder pics(testFolderBase());
  pics.addFiles({"img1.jpg", "img2.jpg", "img4.jpg", "notes.txt"});
  const ExeRun road = runWithTail(pics.path().string());
  EXPECT_EQ(road.exitCode, 0u);
  EXPECT_EQ(road.output, "3 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                         "- 1 sequence:   [red]=missing\r\n" +
                             pics.withSeparator() + "img1..2[3]4.jpg  (1/4 missing)\r\n\r\n");

  const TempFolder scans(testFolderBase());
  scans.addFiles({"img1.jpg", "img2.jpg", "img3.jpg", "img5.jpg", "img6.jpg", "img9.jpg",
                  "img10.jpg", "img11.jpg", "cap2.png", "cap3.png", "readme.txt"});
  const std::string base = scans.withSeparator();
  const std::string header = "10 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                             "- 2 sequences:   [red]=missing\r\n";
  const std::string imgLine = base + "img01..03[04]05..06[07-08]09..11.jpg  (3/11 missing)\r\n";

  const ExeRun plain = runWithTail(scans.path().string());
  EXPECT_EQ(plain.exitCode, 0u);
  EXPECT_EQ(plain.output, header + imgLine + "\r\n");

  const ExeRun all = runWithTail("-a " + scans.path().string());
  EXPECT_EQ(all.exitCode, 0u);
  EXPECT_EQ(all.output, header + base + "cap02..03.png  (2 elements)\r\n" + imgLine + "\r\n");

  const ExeRun html = runWithTail("-h " + scans.path().string());
  EXPECT_EQ(html.exitCode, 0u);
  // The complete cap sequence is left out, as "-a" isn't given, but the header still says 2. The
  // img line begins with a plain span of its own, just as it does after a cap line that is shown.
  EXPECT_EQ(html.output,
            "10 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n<br><span style='color:black'>\r\n"
            "- 2 sequences:   " + missingSpan + "[red]" + plainSpan + "=missing<br>\r\n" +
                plainSpan + base + "img" + numberSpan + "01..03" + missingSpan + "[04]" + numberSpan + "05..06" +
                missingSpan + "[07-08]" + numberSpan + "09..11" + plainSpan + ".jpg" +
                incompleteSpan + "  (3/11 missing)<br>\r\n" + plainSpan + "\r\n</span>");
  EXPECT_EQ(html.errors, "");

  // The page: the lines with CR LF and a strip after each, and the summary at its end.
  const ExeRun page = runWithTail("--html-page " + scans.path().string());
  EXPECT_EQ(page.exitCode, 0u);
  // Eleven numbers share the 720 units: 04 starts at 3*720/11, cut to 196, and 07-08 at 6*720/11,
  // cut to 392.
  EXPECT_NE(page.output.find("  (3/11 missing)\r\n<svg class=\"strip\" width=\"720\" "
                             "height=\"10\" viewBox=\"0 0 720 10\" preserveAspectRatio=\"none\" "
                             "aria-hidden=\"true\"><rect x=\"196\" width=\"65\"><title>04</title>"
                             "</rect><rect x=\"392\" width=\"131\"><title>07-08</title></rect>"
                             "</svg>"),
            std::string::npos)
      << page.output;
  // The id ends in s1 although img is the only line shown: sequences are numbered from 0 before
  // the complete ones are left out, and cap is 0.
  EXPECT_NE(page.output.find("<li><a href=\"#f1d1s1\">" + base + "img[07-08].jpg</a>"),
            std::string::npos)
      << page.output;
  EXPECT_TRUE(page.output.ends_with("</section>\r\n</body>\r\n</html>\r\n")) << page.output;
  // Looks at the byte before every line feed, so a bare one anywhere in the page, also between the
  // parts not compared above, fails the test. It stops at the first, whose position is printed.
  for (std::size_t at = page.output.find('\n'); at != std::string::npos;
       at = page.output.find('\n', at + 1)) {
    ASSERT_EQ(page.output[at - 1], '\r') << at;
  }
}

TEST(WindowsBinary, AnswersForScriptsInTheCommandTail) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"IMG_0001.CR2"});  // of zero bytes
  for (const char* name : {"IMG_0001.JPG", "IMG_0003.JPG", "IMG_0002.CR2", "IMG_0003.CR2"}) {
    std::ofstream(folder.path() / name) << 'x';
  }
  const std::string base = folder.withSeparator();
  const std::string path = folder.path().string();

  // Long options before and between -a and -h; the names end with CR LF.
  const ExeRun missing = runWithTail("--missing --check " + path);
  EXPECT_EQ(missing.exitCode, 3u);
  EXPECT_EQ(missing.output, base + "IMG_0002.JPG\r\n");
  EXPECT_EQ(missing.errors, "");
  const ExeRun empty = runWithTail("--missing --empty-missing --expect 1-4 " + path);
  EXPECT_EQ(empty.exitCode, 0u);
  EXPECT_EQ(empty.output, base + "IMG_0001.CR2\r\n" + base + "IMG_0004.CR2\r\n" + base +
                              "IMG_0002.JPG\r\n" + base + "IMG_0004.JPG\r\n");
  EXPECT_EQ(runWithTail("-a --check -h " + path).exitCode, 3u);

  const ExeRun json = runWithTail("--json \"" + path + "\"");
  EXPECT_EQ(json.exitCode, 0u);
  EXPECT_NE(json.output.find(",\"after\":\".JPG\",\"width\":4,\"gaps\":[[\"0002\",\"0002\"]],"),
            std::string::npos)
      << json.output;

  // The frames of a render manager, with a step and with -a before the path.
  const ExeRun frames = runWithTail("--frames --expect 1-4 " + path);
  EXPECT_EQ(frames.exitCode, 0u);
  EXPECT_EQ(frames.output, base + "IMG_####.CR2 4\r\n" + base + "IMG_####.JPG 2,4\r\n");
  const ExeRun twos =
      runWithTail("--frames --pattern-style printf --step 2 -a --check \"" + path + "\"");
  EXPECT_EQ(twos.exitCode, 0u);  // CR2 0002 is off the step, neither present nor missing
  EXPECT_EQ(twos.output, base + "IMG_%04d.CR2 \r\n" + base + "IMG_%04d.JPG \r\n");
  const ExeRun empty2 = runWithTail("--frames --empty-missing --expect 1-3x2 " + path);
  EXPECT_EQ(empty2.output, base + "IMG_####.CR2 1\r\n");

  // Refusals and messages go to standard error with an answer.
  const ExeRun refused = runWithTail("--json -h " + path);
  EXPECT_EQ(refused.exitCode, 1u);
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.errors, "Gapwarden: --json replaces the report: it can't be combined with -h\r\n");
  const ExeRun none = runWithTail("--missing " + base + "none");
  EXPECT_EQ(none.exitCode, 2u);
  EXPECT_EQ(none.output, "");
  EXPECT_EQ(none.errors, "Gapwarden: Error: folder \"" + base + "none\\\" doesn't exist\r\n");
}

TEST(WindowsBinary, TakesTheShortOptionsItsHelpLists) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"a1.png", "a3.png", "sub/b1.png", "sub/b3.png"});
  const std::string base = folder.withSeparator();
  const ExeRun version = runWithTail("-V");
  EXPECT_EQ(version.exitCode, 0u);
  EXPECT_EQ(version.output, "Gapwarden " GAPWARDEN_VERSION "\r\n");
  const std::string tree = base + "a1[2]3.png  (1/3 missing)\r\n" + base +
                           "sub\\b1[2]3.png  (1/3 missing)\r\n" +
                           "2 FOLDERS READ, 2 SEQUENCES, 2 MISSING NUMBERS\r\n";
  for (const std::string options : {"-r ", "-r -j 2 -q ", "-a -r -L ", "--recursive -j3 "}) {
    SCOPED_TRACE(options);
    const ExeRun run = runWithTail(options + folder.path().string());
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_NE(run.output.find(tree), std::string::npos) << run.output;
  }
}

TEST(WindowsBinary, WritesMessagesOfNewOptionsToStandardErrorAndThePageInUtf8) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"notes.txt"});
  const std::string base = folder.withSeparator();
  // -a and -h alone keep the messages in the report; any other option sends them to
  // standard error with the program's name.
  const ExeRun classic = runWithTail("-h " + folder.path().string());
  EXPECT_EQ(classic.output, "Files do not belong to any sequence\r\n");
  EXPECT_EQ(classic.errors, "");
  for (const std::string options : {"--html-page ", "--color=never -a ", "-q "}) {
    SCOPED_TRACE(options);
    const ExeRun run = runWithTail(options + folder.path().string());
    EXPECT_EQ(run.exitCode, 2u);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "Gapwarden: Files do not belong to any sequence\r\n");
  }
  const ExeRun missing = runWithTail("--html-page " + base + "none");
  EXPECT_EQ(missing.output, "");
  EXPECT_EQ(missing.errors, "Gapwarden: Error: folder \"" + base + "none\\\" doesn't exist\r\n");

  // The page declares UTF-8 and is UTF-8 in a file, where -h keeps the code page's bytes.
  std::ofstream{folder.path() / L"\u00e9t\u00e91.jpg"};
  std::ofstream{folder.path() / L"\u00e9t\u00e93.jpg"};
  const ExeRun page = runCommandLine(commandLineWith(L"--html-page " + folder.path().wstring()));
  EXPECT_EQ(page.exitCode, 0u);
  EXPECT_NE(page.output.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.output.find("\xc3\xa9t\xc3\xa9"), std::string::npos) << page.output;
  EXPECT_EQ(page.output.find("\xe9t\xe9"), std::string::npos);
  const ExeRun text = runCommandLine(commandLineWith(L"-h " + folder.path().wstring()));
  EXPECT_NE(text.output.find("\xe9t\xe9"), std::string::npos) << text.output;
}

TEST(WindowsBinary, ReadsAFolderRelativeToTheCurrentOne) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"pics/img1.jpg", "pics/img2.jpg", "pics/img4.jpg"});
  const ExeRun run = runCommandLine(commandLineWith(L"pics"), folder.path());
  EXPECT_EQ(run.exitCode, 0u);
  // The path is written back as it was given, relative and with a backslash added, not expanded to
  // the full one.
  EXPECT_EQ(run.output, "3 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                        "- 1 sequence:   [red]=missing\r\n"
                        "pics\\img1..2[3]4.jpg  (1/4 missing)\r\n\r\n");
}

TEST(WindowsBinary, EndsWhenItsOutputFails) {
  // Wine can't make a listing fail: it takes a directory read that fails for the end of the
  // folder, and as root (as the suite runs) every folder can be read. Output it can fail.
  // Long lines, one per name: more report than the pipe and the tool's buffer hold, so that
  // the tool writes on after its reader has gone.
  const TempFolder folder(testFolderBase());
  // With three letters in front and "1.jpg" behind, a name has 198 characters, below the 255 that
  // a file name may have. 2000 of them make about 396000 bytes before the folder's path is added
  // to each line.
  const std::string stem(190, 'x');
  // The three letters are `i` written in base 26: 700 gives 1, 0, 24, so "bay". Different letters
  // make every file a sequence of its own, which "-a" then lists on its own line.
  for (int i = 0; i < 2000; ++i) {
    std::string name(1, static_cast<char>('a' + i / 676));
    name += static_cast<char>('a' + i / 26 % 26);
    name += static_cast<char>('a' + i % 26);
    std::ofstream{folder.path() / (name + stem + "1.jpg")};
  }
  const std::wstring commandLine = commandLineWith(L"-a " + widen(folder.path().string()));
  // An undisturbed run of the same command line gives the bytes to compare with. The two checks
  // that follow must stop the test, because a short report could fit into the buffers and the
  // writer would not notice that its reader had gone.
  const ExeRun reference = runCommandLine(commandLine);
  ASSERT_EQ(reference.exitCode, 0u);
  ASSERT_GT(reference.output.size(), 400000u);

  // The reader went away: the run ends there, quietly.
  const ExeRun closed = runIntoClosingPipe(commandLine, 10);
  EXPECT_EQ(closed.exitCode, 0u);
  // The ten bytes that were read must be the start of the normal report. A reader that stops
  // early, as a pager does, is not an error, hence exit code 0 and no message.
  EXPECT_EQ(closed.output, reference.output.substr(0, 10));
  EXPECT_EQ(closed.errors, "");

  // Wine reaches the full device of its Unix host through drive Z:.
  const ExeRun full = runIntoFile(commandLine, L"Z:\\dev\\full");
  if (full.exitCode == 0xFFFFFFFF) GTEST_SKIP() << "no full device";
  EXPECT_EQ(full.exitCode, 4u);
  // Here the failure is a real one and must be told, with exit code 4. The reason in the middle of
  // the message is left open; only its start and its line end are fixed.
  EXPECT_TRUE(full.errors.starts_with("Gapwarden: Error: can't write the report: ")) << full.errors;
  EXPECT_TRUE(full.errors.ends_with("\r\n")) << full.errors;
}
