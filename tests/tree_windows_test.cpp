// The real Gapwarden.exe on real folder trees (--recursive): the order and bytes with any
// number of threads, hidden folders, links and their loops, --max-depth, patterns, several
// messages and bad options, through the Windows command tail.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_binary_windows.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Copies each char into one wchar_t without decoding it, so it holds for ASCII only. The tree
// paths put into the tails go through it as well.
std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The tail goes in as one text, options and paths together, not as a list of arguments.
ExeRun runWithTail(const std::string& tail) { return runCommandLine(commandLineWith(widen(tail))); }

// Each of these closes the span before it and opens the next, so the expected text must open the
// first span and close the last one itself.
const std::string numberSpan = "</span><span style='color:black;font-weight:bold'>";
const std::string plainSpan = "</span><span style='color:black'>";
const std::string missingSpan = "</span><span style='color:red'>";
const std::string incompleteSpan = "</span><span style='color:orange'>";

// Gaps at three levels, complete sequences, a hidden folder and folders whose order differs
// with case.
void makeSmallTree(const TempFolder& tree) {
  // Without the hidden folder this makes six folders (the root, A, A\deep, b, b\c and ok) and five
  // sequences, of which only k1, k2 is complete. The folder b holds no file of its own: it gives
  // no line but still counts as read.
  tree.addFiles({"s1.jpg", "s2.jpg", "s4.jpg", "A\\t1.png", "A\\t3.png", "A\\deep\\v1_1.tif",
                 "A\\deep\\v1_3.tif", "b\\c\\x10.dpx", "b\\c\\x12.dpx", "ok\\k1", "ok\\k2",
                 "secret\\h1", "secret\\h3"});
  // If the walk entered this folder, the summary would count a seventh folder and a sixth
  // sequence, with h2 missing.
  SetFileAttributesW((tree.path() / "secret").c_str(), FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace

TEST(WindowsTree, ReportsEveryFolderInPathOrderWithAnyNumberOfThreads) {
  const TempFolder tree(testFolderBase());
  makeSmallTree(tree);
  const std::string r = tree.withSeparator();
  // A folder's own files come before those of its subfolders. In "1/4 missing" the 4 is the length
  // of the range 1 to 4, gaps included, not the number of files found.
  const std::string gaps = r + "s1..2[3]4.jpg  (1/4 missing)\r\n" +
                           r + "A\\t1[2]3.png  (1/3 missing)\r\n" +
                           r + "A\\deep\\v1_1[2]3.tif  (1/3 missing)\r\n" +
                           r + "b\\c\\x10[11]12.dpx  (1/3 missing)\r\n";
  const std::string summary = "6 FOLDERS READ, 5 SEQUENCES, 4 MISSING NUMBERS\r\n";
  // Eight threads are more than the six folders, yet the bytes must equal those of a single
  // thread.
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(threads);
    const ExeRun run = runWithTail(std::string("--recursive --jobs ") + threads + " " + r);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, gaps + summary);
    EXPECT_EQ(run.errors, "");
    // With -a the complete sequence gets its own line too; without it, it shows only in the count
    // of the summary, which stays the same. This run also joins the number to --jobs with an
    // equals sign.
    const ExeRun all = runWithTail(std::string("-a --recursive --jobs=") + threads + " " + r);
    EXPECT_EQ(all.output, r + "s1..2[3]4.jpg  (1/4 missing)\r\n" +
                              r + "A\\t1[2]3.png  (1/3 missing)\r\n" +
                              r + "A\\deep\\v1_1[2]3.tif  (1/3 missing)\r\n" +
                              r + "b\\c\\x10[11]12.dpx  (1/3 missing)\r\n" +
                              r + "ok\\k1..2  (2 elements)\r\n" + summary);
  }
  // HTML: the lines in one span, each with its break.
  const ExeRun html = runWithTail("--recursive --max-depth 0 -h " + r);
  EXPECT_EQ(html.exitCode, 0u);
  // Depth 0 reads the root alone, so each count is 1 and its noun is singular. The summary stands
  // after the last closing span, without markup or a break.
  EXPECT_EQ(html.output, "<span style='color:black'>" + r + "s" + numberSpan + "1..2" +
                             missingSpan + "[3]" + numberSpan + "4" + plainSpan + ".jpg" +
                             incompleteSpan + "  (1/4 missing)<br>\r\n" + plainSpan +
                             "</span>1 FOLDER READ, 1 SEQUENCE, 1 MISSING NUMBER\r\n");
}

TEST(WindowsTree, StopsAtTheDepthAskedAndAppliesAPatternInEveryFolder) {
  const TempFolder tree(testFolderBase());
  makeSmallTree(tree);
  const std::string r = tree.withSeparator();
  struct Case {
    std::string tail;
    unsigned long exitCode;
    std::string output;
    std::string errors = "";  // a tree's messages go to standard error, as with an answer
  };
  const Case cases[] = {
      {"--max-depth=1 " + r, 0,
       r + "s1..2[3]4.jpg  (1/4 missing)\r\n" + r + "A\\t1[2]3.png  (1/3 missing)\r\n" +
           "4 FOLDERS READ, 3 SEQUENCES, 2 MISSING NUMBERS\r\n"},
      // Case is ignored, as in a single folder.
      {r + "*.PNG", 0,
       r + "A\\t1[2]3.png  (1/3 missing)\r\n6 FOLDERS READ, 1 SEQUENCE, 1 MISSING NUMBER\r\n"},
      {r + "*.gif", 2, "6 FOLDERS READ, 0 SEQUENCES, 0 MISSING NUMBERS\r\n",
       "Gapwarden: No files found in \"" + r + "\"\r\n"},
      {r + "missing", 2, "", "Gapwarden: Error: folder \"" + r + "missing\\\" doesn't exist\r\n"},
      // The answers, folder after folder, without the summary line.
      {"--missing " + r, 0,
       r + "s3.jpg\r\n" + r + "A\\t2.png\r\n" + r + "A\\deep\\v1_2.tif\r\n" + r +
           "b\\c\\x11.dpx\r\n"},
      {"--check --missing " + r + "ok", 0, ""},
      {"--check --missing --max-depth=1 " + r, 3, r + "s3.jpg\r\n" + r + "A\\t2.png\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const ExeRun run = runWithTail("--recursive " + c.tail);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
  }
}

TEST(WindowsTree, WalksIntoLinksToFoldersOnlyWhenAskedAndNeverRoundALoop) {
  const TempFolder tree(testFolderBase());
  tree.addFiles({"a\\f1", "a\\f3", "b\\g1", "b\\g3"});
  // The C++ library of MinGW makes no links; the system call does where links may be made.
  // (Wine 8 answers that it made one and makes nothing; a link made on its Unix host it shows
  // as a link.)
  const fs::path link = tree.path() / "a" / "up";
  CreateSymbolicLinkW(link.c_str(), tree.path().c_str(),
                      SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  const DWORD attributes = GetFileAttributesW(link.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory test alone would take a link that
  // isn't there for a folder.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    GTEST_SKIP() << "no link to a folder could be made here";
  }
  const std::string r = tree.withSeparator();

  const ExeRun plain = runWithTail("--recursive " + r);
  EXPECT_EQ(plain.exitCode, 0u);
  EXPECT_EQ(plain.output, r + "a\\f1[2]3  (1/3 missing)\r\n" + r + "b\\g1[2]3  (1/3 missing)\r\n" +
                              "3 FOLDERS READ, 2 SEQUENCES, 2 MISSING NUMBERS\r\n");
  EXPECT_EQ(plain.errors, "");

  const ExeRun followed = runWithTail("--recursive --follow --jobs 4 " + r);
  EXPECT_EQ(followed.exitCode, 0u);
  // Following the link adds no folder and no line, as its target is already being walked. The loop
  // shows only in the error text and leaves the exit code at 0.
  EXPECT_EQ(followed.output, plain.output);
  EXPECT_EQ(followed.errors, "Gapwarden: \"" + r + "a\\up\\\" leads back to \"" + r +
                                 "\", a loop: not walked again\r\n");
}

TEST(WindowsTree, WalksFoldersOutsideTheCodePageAndPastMaxPath) {
  if (GetACP() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252";
  const TempFolder tree(testFolderBase());
  // A folder named in characters the code page lacks, which the walk must open by its name.
  const fs::path photos = tree.path() / L"\u5199\u771f";
  fs::create_directory(photos);
  for (const wchar_t* name : {L"a1.jpg", L"a2.jpg", L"a4.jpg"}) std::ofstream{photos / name};
  // Eight levels of long names: a folder more than 300 characters deep.
  fs::path relative;
  for (int level = 1; level <= 8; ++level) {
    // Each name has 39 characters, so eight of them with seven separators take 319, before the
    // tree's own path is added.
    relative /= "folder_with_a_rather_long_name_number_" + std::to_string(level);
  }
  // The prefix lifts the MAX_PATH limit for the calls made here, but it needs an absolute path
  // with backslashes.
  const fs::path deep = L"\\\\?\\" + (tree.path() / relative).wstring();
  fs::create_directories(deep);
  for (const wchar_t* name : {L"img1.jpg", L"img2.jpg", L"img4.jpg"}) std::ofstream{deep / name};
  ASSERT_GT((tree.path() / relative).wstring().size(), 300u);

  const std::string r = tree.withSeparator();
  const ExeRun run = runWithTail("--recursive " + r);
  EXPECT_EQ(run.exitCode, 0u);
  // Each of the two characters that code page 1252 lacks comes out as one question mark. The ten
  // folders are the root, the photo folder and the eight levels.
  EXPECT_EQ(run.output, r + relative.string() + "\\img1..2[3]4.jpg  (1/4 missing)\r\n" + r +
                            "??\\a1..2[3]4.jpg  (1/4 missing)\r\n" +
                            "10 FOLDERS READ, 2 SEQUENCES, 2 MISSING NUMBERS\r\n");
  EXPECT_EQ(run.errors, "");
  std::error_code error;
  // Removing the topmost level takes the other seven with it, again by the prefixed path because
  // of their length. With the error code a failed removal doesn't throw.
  fs::remove_all(L"\\\\?\\" + (tree.path() / relative.begin()->wstring()).wstring(), error);
}

TEST(WindowsTree, RefusesBadOptionsBeforeItReadsAnything) {
  const TempFolder tree(testFolderBase());
  tree.addFiles({"a1", "a3"});
  const std::string file = tree.withSeparator() + "a1";
  struct Case {
    std::string tail;
    std::string message;
  };
  // The numbers lie just below what is allowed: 0 is a valid depth but not a valid number of
  // threads. The file in the last case exists, so it is refused for being a file.
  const Case cases[] = {
      {"--recursive --max-depth -1 " + tree.path().string(),
       "--max-depth takes a number of levels from 0 up, not \"-1\""},
      {"--recursive --jobs 0 " + tree.path().string(),
       "--jobs takes a number of threads from 1 to 1024, not \"0\""},
      {"--follow " + tree.path().string(), "--follow works only with --recursive"},
      {"--recursive " + file, "--recursive takes folders, not files: \"" + file + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const ExeRun run = runWithTail(c.tail);
    EXPECT_EQ(run.exitCode, 1u);
    // The files a1 and a3 would give a line for the missing 2 if the folder were read, so empty
    // output shows that the run stopped before.
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "Gapwarden: " + c.message + "\r\n");
  }
}
