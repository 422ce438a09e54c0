// Names and folders outside the ANSI code page, and paths longer than MAX_PATH: what the
// console shows, what a file gets and what an HTML page gets. The expected bytes are those of
// code page 1252, Wine's ANSI code page in an English or neutral locale.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/pseudo_console_windows.h"
#include "support/run_binary_windows.h"
#include "support/temp_folder.h"
#include "support/utf8_windows.h"

namespace fs = std::filesystem;

namespace {

std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

void addFiles(const fs::path& folder, const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names) std::ofstream{folder / name};
}

std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

const std::string numberSpan = "</span><span style='color:black;font-weight:bold'>";
const std::string plainSpan = "</span><span style='color:black'>";
const std::string missingSpan = "</span><span style='color:red'>";
const std::string completeSpan = "</span><span style='color:green'>";
const std::string incompleteSpan = "</span><span style='color:orange'>";

// A piece of a report line as each output shows it: the characters on the console, the bytes
// of code page 1252 in a file, and the HTML text.
struct Shown {
  std::wstring screen;
  std::string file;
  std::string html;
};

Shown ascii(const std::string& text) { return {widen(text), text, text}; }

// One sequence line: its prefix, its numbers (present, missing, present ... as written), the
// rest of its last name and its count.
struct SequenceLine {
  Shown prefix;
  std::vector<std::string> numbers;
  Shown rest;
  std::string count;
};

struct FolderCase {
  const char* what;
  std::vector<std::wstring> names;
  std::vector<SequenceLine> lines;  // with -a, in the report's order
};

// What "-a", without and with "-h", writes for the folder; `base` is the folder part.
struct Expected {
  std::wstring screen;
  std::string file;
  std::string html;
};

Expected expectedReport(const FolderCase& c, const std::string& base) {
  const std::string totals =
      std::to_string(c.names.size()) + " FILES BELONGING TO ONE OR MORE SEQUENCES";
  const std::string header = "- " + std::to_string(c.lines.size()) + " sequences:   ";
  Expected expected;
  expected.screen = widen(totals + "\n" + header + "[red]=missing\n");
  expected.file = totals + "\r\n" + header + "[red]=missing\r\n";
  expected.html = totals + "\r\n<br><span style='color:black'>\r\n" + header + missingSpan +
                  "[red]" + plainSpan + "=missing<br>\r\n";
  bool first = true;
  for (const SequenceLine& line : c.lines) {
    std::string numbers;
    std::string htmlNumbers;
    bool missing = false;
    for (const std::string& piece : line.numbers) {
      numbers += piece;
      htmlNumbers += (missing ? missingSpan : numberSpan) + piece;
      missing = !missing;
    }
    const std::string count = "  " + line.count;
    expected.screen += widen(base) + line.prefix.screen + widen(numbers) + line.rest.screen +
                       widen(count) + L"\n";
    expected.file += base + line.prefix.file + numbers + line.rest.file + count + "\r\n";
    const bool complete = line.count.ends_with("elements)");
    expected.html += (first ? "" : plainSpan) + base + line.prefix.html + htmlNumbers +
                     plainSpan + line.rest.html + (complete ? completeSpan : incompleteSpan) +
                     count + "<br>\r\n";
    first = false;
  }
  expected.screen += L"\n";
  expected.file += "\r\n";
  expected.html += plainSpan + "\r\n</span>";
  return expected;
}

}  // namespace

// The analysis sees every name as it is: series of names outside the code page are told apart
// by their characters, with their gaps. The console shows the characters; a file holds the code
// page's bytes and "?" for each character the code page lacks (never a look-alike); HTML holds
// a numeric character reference for such a character.
TEST(WindowsNames, KeepsEveryCharacterOfTheNames) {
  if (GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252";
  const FolderCase cases[] = {
      {"Chinese beside code page 1252",
       {L"\u5199\u771f01.jpg", L"\u5199\u771f02.jpg", L"\u5199\u771f04.jpg", L"\u98a8\u666f01.jpg",
        L"\u98a8\u666f03.jpg", L"caf\u00e91.jpg", L"caf\u00e92.jpg"},
       {{{L"caf\u00e9", "caf\xe9", "caf\xe9"}, {"1..2"}, ascii(".jpg"), "(2 elements)"},
        {{L"\u5199\u771f", "??", "&#x5199;&#x771F;"}, {"1..2", "[3]", "4"}, ascii(".jpg"),
         "(1/4 missing)"},
        {{L"\u98a8\u666f", "??", "&#x98A8;&#x666F;"}, {"1", "[2]", "3"}, ascii(".jpg"),
         "(1/3 missing)"}}},
      {"Cyrillic beside code page 1252; only the Latin letters fold",
       {L"\u041f\u0440\u0438\u0432\u0435\u04421.txt", L"\u041f\u0440\u0438\u0432\u0435\u04423.txt",
        L"\u00dcbung1.txt", L"\u00fcbung2.txt", L"\u0424\u043e\u0442\u043e 10.jpg",
        L"\u0424\u043e\u0442\u043e 11.jpg", L"\u0424\u043e\u0442\u043e 13.jpg"},
       {{{L"\u00dcbung", "\xdc" "bung", "\xdc" "bung"}, {"01..02"}, ascii(".txt"), "(2 elements)"},
        {{L"\u041f\u0440\u0438\u0432\u0435\u0442", "??????",
          "&#x41F;&#x440;&#x438;&#x432;&#x435;&#x442;"},
         {"01", "[02]", "03"}, ascii(".txt"), "(1/3 missing)"},
        {{L"\u0424\u043e\u0442\u043e ", "???? ", "&#x424;&#x43E;&#x442;&#x43E; "},
         {"10..11", "[12]", "13"}, ascii(".jpg"), "(1/4 missing)"}}},
      // The micro sign is a character of code page 1252, the Greek small mu is not: two
      // series, and the mu is no micro sign in the file either.
      {"Greek beside code page 1252, and HTML's own characters",
       {L"\u00b51.txt", L"\u00b52.txt", L"\u03bc4.txt", L"R&D_\u03a91.txt", L"R&D_\u03a93.txt"},
       {{{L"R&D_\u03a9", "R&D_?", "R&amp;D_&#x3A9;"}, {"1", "[2]", "3"}, ascii(".txt"),
         "(1/3 missing)"},
        {{L"\u00b5", "\xb5", "\xb5"}, {"1..2"}, ascii(".txt"), "(2 elements)"},
        {{L"\u03bc", "?", "&#x3BC;"}, {"4"}, ascii(".txt"), "(1 elements)"}}},
      // A character beyond U+FFFF is one "?", not one per half of its surrogate pair. The ÿ of
      // code page 1252 is byte 255, which the colour markers use inside the tool: it is shown.
      {"emoji beside code page 1252",
       {L"Party \u20ac5.jpg", L"Party \u20ac6.jpg", L"\U0001F3891.png", L"\U0001F3893.png",
        L"x1_\U0001F600.gif", L"x2_\U0001F600.gif", L"\u00ff" L"1.gif", L"\u00ff" L"3.gif"},
       {{{L"Party \u20ac", "Party \x80", "Party \x80"}, {"5..6"}, ascii(".jpg"), "(2 elements)"},
        {ascii("x"), {"1..2"}, {L"_\U0001F600.gif", "_?.gif", "_&#x1F600;.gif"}, "(2 elements)"},
        {{L"\u00ff", "\xff", "\xff"}, {"1", "[2]", "3"}, ascii(".gif"), "(1/3 missing)"},
        {{L"\U0001F389", "?", "&#x1F389;"}, {"1", "[2]", "3"}, ascii(".png"), "(1/3 missing)"}}},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TempFolder folder(testFolderBase());
    addFiles(folder.path(), c.names);
    const Expected expected = expectedReport(c, folder.withSeparator());
    const std::wstring tail = L"-a " + folder.path().wstring();

    ConsoleRequest request;
    request.tail = tail;
    const ConsoleRun console = runInConsole(request);
    ASSERT_TRUE(console.ran);
    EXPECT_EQ(console.exitCode, 0u);
    EXPECT_EQ(screenText(console), expected.screen);

    const ExeRun file = runCommandLine(commandLineWith(tail));
    EXPECT_EQ(file.exitCode, 0u);
    EXPECT_EQ(file.output, expected.file);

    const ExeRun html = runCommandLine(commandLineWith(L"-h " + tail));
    EXPECT_EQ(html.exitCode, 0u);
    EXPECT_EQ(html.output, expected.html);
  }
}

// A folder of code page 1252 names, written to a file byte for byte as the tool wrote it when it
// kept names in the ANSI code page: the code page's characters keep their bytes and their order
// (that of the bytes, not of the characters' codes: "x€" before "xƒ" before "xŠ" before "x±").
// The reports were made with tests/fixtures/capture-cp1252-reports.
TEST(WindowsNames, WritesCodePage1252NamesAsBefore) {
  if (GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252";
  const fs::path fixtures = windowsPathOf(GAPWARDEN_FIXTURES);
  const TempFolder work(testFolderBase());
  const std::wstring folderName = L"Caf\u00e9 \u2013 \u0160nap";
  const fs::path folder = work.path() / folderName;
  fs::create_directory(folder);
  std::istringstream names(contentsOf(fixtures / "cp1252_names.txt"));
  for (std::string name; std::getline(names, name);) std::ofstream{folder / fromUtf8(name)};
  struct Case {
    const wchar_t* options;
    const char* fixture;
  };
  for (const Case& c : {Case{L"", "cp1252_report.txt"}, Case{L"-a ", "cp1252_report_all.txt"},
                        Case{L"-h -a ", "cp1252_report_all.htm"}}) {
    SCOPED_TRACE(c.fixture);
    const ExeRun run = runCommandLine(commandLineWith(c.options + folderName), work.path());
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, contentsOf(fixtures / c.fixture));
  }
}

// The colours of a line fall on its characters, also where a character takes two UTF-16 units.
TEST(WindowsNames, ColoursTheCharactersOfALine) {
  const TempFolder folder(testFolderBase());
  addFiles(folder.path(), {L"\U0001F389\u5199" L"1.png", L"\U0001F389\u5199" L"3.png"});
  ConsoleRequest request;
  request.tail = folder.path().wstring();
  const ConsoleRun run = runInConsole(request);
  ASSERT_TRUE(run.ran);
  ASSERT_GE(run.rows.size(), 3u);
  const std::wstring base = folder.path().wstring() + L"\\";
  EXPECT_EQ(run.rows[2].text, base + L"\U0001F389\u5199" L"1[2]3.png  (1/3 missing)");
  const std::string grey(base.size() + 3, '7');
  EXPECT_EQ(run.rows[2].colours, grey + "f" + "ccc" + "f" + "7777" + std::string(15, 'e'));
}

// The command line reaches the tool as it was typed: a folder or a pattern named with
// characters the code page lacks is found, and a fullwidth digit is no digit.
TEST(WindowsNames, ReadsPathsOutsideTheCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252";
  const TempFolder folder(testFolderBase());
  const fs::path photos = folder.path() / L"\u5199\u771f";
  fs::create_directory(photos);
  addFiles(photos, {L"a1.jpg", L"a2.jpg", L"a4.jpg", L"\u98a8\u666f1.jpg", L"\u98a8\u666f3.jpg"});
  const fs::path wide = folder.path() / L"\uff37ide";
  fs::create_directory(wide);
  addFiles(wide, {L"\uff17x.gif", L"\uff46ile.txt"});
  const std::string base = folder.withSeparator();
  const std::wstring wideBase = folder.path().wstring() + L"\\";
  struct Case {
    std::wstring tail;
    std::string output;
    unsigned long exitCode;
  };
  const Case cases[] = {
      {wideBase + L"\u5199\u771f",
       "5 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n- 2 sequences:   [red]=missing\r\n" +
           base + "??\\a1..2[3]4.jpg  (1/4 missing)\r\n" + base +
           "??\\??1[2]3.jpg  (1/3 missing)\r\n\r\n",
       0},
      {L"\"" + wideBase + L"\u5199\u771f\\\u98a8*.jpg\"",
       "2 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n- 1 sequence:   [red]=missing\r\n" +
           base + "??\\??1[2]3.jpg  (1/3 missing)\r\n\r\n",
       0},
      // The folder is really missing; the message shows it in the code page.
      {wideBase + L"\u6f22\\x", "Error: folder \"" + base + "?\\x\\\" doesn't exist\r\n", 2},
      {wideBase + L"\uff37ide", "Files do not belong to any sequence\r\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output.begin(), c.output.begin() + 20));
    const ExeRun run = runCommandLine(commandLineWith(c.tail));
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);
  }
}

// ü é ä å ç ö ñ fold to their capitals as characters, whatever their bytes in a code page; the
// bytes that code page 437 gives those letters are other characters in code page 1252, and
// stay apart.
TEST(WindowsNames, FoldsTheLettersAsCharacters) {
  if (GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252";
  const TempFolder folder(testFolderBase());
  addFiles(folder.path(), {L"\u00e9t\u00e91.jpg", L"\u00c9t\u00e92.jpg", L"\u00c9T\u00c94.jpg",
                           L"\u00f1" L"1.txt", L"\u00d1" L"2.txt", L"\u00f1" L"3.txt",
                           L"\u201e" L"1.txt", L"\u017d" L"2.txt"});
  const std::string base = folder.withSeparator();
  const ExeRun run = runCommandLine(commandLineWith(L"-a " + folder.path().wstring()));
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.output, "8 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                        "- 4 sequences:   [red]=missing\r\n" +
                            base + "\x84" "1.txt  (1 elements)\r\n" +
                            base + "\x8e" "2.txt  (1 elements)\r\n" +
                            base + "\xe9t\xe9" "1..2[3]4.jpg  (1/4 missing)\r\n" +
                            base + "\xf1" "1..3.txt  (3 elements)\r\n\r\n");
}

// A folder more than 300 characters deep, named absolutely, relatively and with a pattern, and
// a list of paths read from it.
TEST(WindowsNames, ReadsPathsLongerThanMaxPath) {
  const TempFolder folder(testFolderBase());
  fs::path deep = folder.path();
  fs::path relative;
  for (int level = 1; level <= 8; ++level) {
    const std::string name = "folder_with_a_rather_long_name_number_" + std::to_string(level);
    deep /= name;
    relative /= name;
  }
  ASSERT_GT(deep.wstring().size(), 300u);
  const fs::path longForm = L"\\\\?\\" + deep.wstring();
  fs::create_directories(longForm);
  addFiles(longForm, {L"img1.jpg", L"img2.jpg", L"img4.jpg", L"notes.txt"});
  const std::string report = "3 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                             "- 1 sequence:   [red]=missing\r\n";
  const std::string line = "img1..2[3]4.jpg  (1/4 missing)\r\n\r\n";
  const std::string shown = deep.string() + "\\";
  struct Case {
    std::wstring tail;
    std::string output;
    fs::path currentFolder;
  };
  const Case cases[] = {
      {deep.wstring(), report + shown + line, {}},
      {L"\"" + deep.wstring() + L"\\img*.jpg\"", report + shown + line, {}},
      {relative.wstring(), report + relative.string() + "\\" + line, folder.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tail.begin(), c.tail.end()));
    const ExeRun run = runCommandLine(commandLineWith(c.tail), c.currentFolder);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, c.output);
  }
  // A list of the folder's paths, itself a file in that folder.
  std::ofstream(longForm / "list.txt", std::ios::binary)
      << shown + "img1.jpg\r\n" + shown + "img2.jpg\r\n" + shown + "img4.jpg\r\n";
  const ExeRun fromList =
      runCommandLine(commandLineWith(L"--from \"" + deep.wstring() + L"\\list.txt\""));
  EXPECT_EQ(fromList.exitCode, 0u) << fromList.errors;
  EXPECT_EQ(fromList.output, report + shown + line);
  std::error_code error;
  fs::remove_all(L"\\\\?\\" + (folder.path() / relative.begin()->wstring()).wstring(), error);
}

// The program's manifest declares it long-path aware, so that Windows lets it use long paths
// that aren't in the \\?\ form too.
TEST(WindowsNames, DeclaresItselfLongPathAware) {
  const HMODULE program = LoadLibraryExW(gapwardenPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  const HRSRC resource = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(resource, nullptr);
  const HGLOBAL loaded = LoadResource(program, resource);
  const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                             SizeofResource(program, resource));
  FreeLibrary(program);
  EXPECT_NE(manifest.find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string::npos);
}
