// The series view (--series) of the real Gapwarden.exe through the Windows command tail: its
// lines with CR LF, trees, HTML, and its colours on a console of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/pseudo_console_windows.h"
#include "support/run_binary_windows.h"
#include "support/temp_folder.h"

namespace {

// Each char becomes one wchar_t, which is right for ASCII alone: where char is signed, a byte such
// as 0xE9 would turn into 0xFFE9. The folder paths passed here must therefore be ASCII.
std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The tail goes on as one string, so the binary itself splits it into arguments; no quotes are put
// around a path here.
ExeRun runWithTail(const std::string& tail) { return runCommandLine(commandLineWith(widen(tail))); }

// Repeats each digit once per wchar_t of its text, so that the result has one digit per character
// of a row: {'7', L"ab"}, {'e', L"c"} gives "77e".
std::string colours(std::initializer_list<std::pair<char, std::wstring>> pieces) {
  std::string digits;
  for (const auto& [digit, text] : pieces) digits.append(text.size(), digit);
  return digits;
}

// Pads with zeros on the left, 7 to "0007". n must have at most four digits, as the unsigned 4 -
// size() would wrap around with five.
std::string fourDigits(int n) {
  std::string digits = std::to_string(n);
  return std::string(4 - digits.size(), '0') + digits;
}

// A card dump of 12 shots as JPEG and raw pairs: both files of shot 5, the raw file of 7 and
// the JPEG of 9 are gone.
void addCardDump(const TempFolder& folder) {
  for (int n = 1; n <= 12; ++n) {
    // Ten JPG and ten CR2 files remain, which gives the 20 files and, with two gaps in each
    // series, the 4 missing.
    if (n != 5 && n != 9) folder.addFile("IMG_" + fourDigits(n) + ".JPG");
    if (n != 5 && n != 7) folder.addFile("IMG_" + fourDigits(n) + ".CR2");
  }
}

}  // namespace

TEST(WindowsSeriesView, NamesEachMissingFileOfACardDumpWithItsTrueName) {
  const TempFolder folder(testFolderBase());
  addCardDump(folder);
  // A name without a number belongs to no series, so the count stays at 20 files.
  folder.addFile("notes.txt");
  const std::string base = folder.withSeparator();
  const std::string path = folder.path().string();
  // The header has the path without a separator even when the tail gives one, while each series
  // line starts with it. A number alone between two gaps, such as 0006, stands without a range.
  const std::string lines = path + ": 20 files in 2 series, 2 incomplete, 4 missing\r\n" + base +
                            "IMG_0001..0004[0005]0006[0007]0008..0012.CR2  (2/12 missing)\r\n" +
                            base +
                            "IMG_0001..0004[0005]0006..0008[0009]0010..0012.JPG  (2/12 missing)\r\n";
  // Long options stand before the path, before or after -a and -h.
  for (const std::string& tail : {"--series " + path, "--series " + base, "-a --series " + path,
                                  "--series -a " + path, "-s " + path, "-s -a " + path}) {
    SCOPED_TRACE(tail);
    const ExeRun run = runWithTail(tail);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, lines);
    EXPECT_EQ(run.errors, "");
  }
  // The same gaps that leave the exit code at 0 above make it 3 with --check; the report doesn't
  // change.
  const ExeRun checked = runWithTail("--series --check " + path);
  EXPECT_EQ(checked.exitCode, 3u);
  EXPECT_EQ(checked.output, lines);
}

TEST(WindowsSeriesView, ShowsATreeWithItsSummary) {
  const TempFolder tree(testFolderBase());
  // The root counts as a folder read, so a, b and c make 4, and notes.txt is not among the 4
  // files. The complete series in a is there to be listed by -a.
  tree.addFiles({"a\\cover1.png", "a\\cover2.png", "b\\scan1.tif", "b\\scan3.tif", "c\\notes.txt"});
  const std::string r = tree.withSeparator();
  const ExeRun run = runWithTail("--series --recursive -a " + r);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(run.output, r + "a\\cover1..2.png  (all 2)\r\n" + r +
                            "b\\scan1[2]3.tif  (1/3 missing)\r\n"
                            "4 folders read: 4 files in 2 series, 1 incomplete, 1 missing\r\n");
}

TEST(WindowsSeriesView, WritesHtmlWithTheReportsSpans) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"img1.jpg", "img3.jpg"});
  const std::string base = folder.withSeparator();
  const std::string path = folder.path().string();
  const ExeRun run = runWithTail("--series -h " + path);
  EXPECT_EQ(run.exitCode, 0u);
  // A span ends where the colour changes, not at the line end: the black one that opens with the
  // first <br> runs on into the folder and "img" of the next line.
  EXPECT_EQ(run.output,
            "<span style='color:black'>" + path + ": 2 files in 1 series, "
            "</span><span style='color:orange'>1 incomplete, 1 missing"
            "</span><span style='color:black'><br>\r\n" +
                base + "img</span><span style='color:black;font-weight:bold'>1"
                       "</span><span style='color:red'>[2]"
                       "</span><span style='color:black;font-weight:bold'>3"
                       "</span><span style='color:black'>.jpg  ("
                       "</span><span style='color:orange'>1/3 missing"
                       "</span><span style='color:black'>)<br>\r\n</span>");
}

TEST(WindowsSeriesView, WritesAPageWithStripsAndASummary) {
  const TempFolder folder(testFolderBase());
  folder.addFiles({"img1.jpg", "img3.jpg", "cap1.png", "cap2.png"});
  const ExeRun run = runWithTail("--series --html-page -a " + folder.path().string());
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_TRUE(run.output.starts_with("<!DOCTYPE html>\r\n")) << run.output;
  EXPECT_TRUE(run.output.ends_with("</section>\r\n</body>\r\n</html>\r\n")) << run.output;
  std::size_t strips = 0;
  // Searching from at + 1 steps past the match just counted; from at itself the loop would find it
  // again without end.
  for (std::size_t at = run.output.find("<svg class=\"strip\""); at != std::string::npos;
       at = run.output.find("<svg class=\"strip\"", at + 1)) {
    ++strips;
  }
  // One strip for each series, the complete cap as well as img with its gap.
  EXPECT_EQ(strips, 2u);
  EXPECT_NE(run.output.find("<a id=\"f1s1\"></a>"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("img[2].jpg</a> (1 missing)"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("<br>"), std::string::npos);
}

TEST(WindowsSeriesView, ShowsEmptyFilesInAColourOfTheirOwnOnTheConsole) {
  const TempFolder folder(testFolderBase());
  // These two get a byte of content so that img2.jpg is the one empty file. Each stream is a
  // temporary, closed before the binary runs.
  for (const char* name : {"img1.jpg", "img4.jpg"}) std::ofstream(folder.path() / name) << 'x';
  folder.addFiles({"img2.jpg"});
  const std::wstring base = widen(folder.withSeparator());
  ConsoleRequest request;
  request.tail = L"--series --empty-missing " + folder.path().wstring();
  const ConsoleRun run = runInConsole(request);
  ASSERT_TRUE(run.ran);
  EXPECT_EQ(run.exitCode, 0u);
  // The rows are indexed below, so a shorter screen has to end the test here.
  ASSERT_GE(run.rows.size(), 2u);
  const std::wstring header = folder.path().wstring() + L": 3 files in 1 series, ";
  EXPECT_EQ(run.rows[0].colours, colours({{'7', header}, {'e', L"1 incomplete, 1 missing, "},
                                          {'d', L"1 empty"}}));
  // Number 2 has an empty file and 3 has none, so they get brackets and colours of their own, and
  // 2 is not counted in the 1/4 missing.
  EXPECT_EQ(run.rows[1].colours,
            colours({{'7', base + L"img"}, {'f', L"1"}, {'d', L"[2]"}, {'c', L"[3]"},
                     {'f', L"4"}, {'7', L".jpg  ("}, {'e', L"1/4 missing, "}, {'d', L"1 empty"},
                     {'7', L")"}}));
  // The console's own attribute is given back at the end (the holder's: blue on green).
  EXPECT_EQ(run.attribute, static_cast<unsigned>(FOREGROUND_BLUE | BACKGROUND_GREEN));
}

TEST(WindowsSeriesView, WritesNamesInTheCodePageOfAFileAndAsCharactersOnTheConsole) {
  // The output read through runWithTail is in the ANSI code page, so its bytes for the accented
  // letters differ on a system with another one.
  if (GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252";
  const TempFolder folder(testFolderBase());
  for (const wchar_t* name : {L"\u00e9t\u00e9_1.jpg", L"\u00e9t\u00e9_3.jpg"}) {
    // Creates an empty file and closes it at once; the wide name keeps the file's name independent
    // of the code page.
    std::ofstream{folder.path() / name};
  }
  const std::string base = folder.withSeparator();
  const ExeRun run = runWithTail("--series " + folder.path().string());
  EXPECT_EQ(run.exitCode, 0u);
  // In code page 1252 the accented letter is the single byte 0xE9. The t and the underscore after
  // the escapes are no hex digits, so each escape ends where it should.
  EXPECT_EQ(run.output, folder.path().string() + ": 2 files in 1 series, 1 incomplete, 1 missing\r\n" +
                            base + "\xe9t\xe9_1[2]3.jpg  (1/3 missing)\r\n");

  ConsoleRequest request;
  request.tail = L"--series " + folder.path().wstring();
  const ConsoleRun shown = runInConsole(request);
  ASSERT_TRUE(shown.ran);
  ASSERT_GE(shown.rows.size(), 2u);
  // Row 0 is the header. The console's text is compared as wide characters, not as code page
  // bytes.
  EXPECT_EQ(shown.rows[1].text, widen(base) + L"\u00e9t\u00e9_1[2]3.jpg  (1/3 missing)");
}
