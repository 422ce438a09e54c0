// The real binary on real folder trees (-r): the report's order and bytes with any number of
// threads, hidden folders, links and their loops, folders it may not read, --max-depth,
// patterns, several paths and bad options.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/refusal.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Gaps at three levels, complete sequences, folders without files or without numbers, hidden
// entries, and folder names whose order differs with case and from the file system's.
void makeSmallTree(const TempFolder& tree) {
  // The hidden entries are traps: .s3.jpg must not fill the gap at s3, and the gaps in .hidden and
  // ok/.more would add lines to the report if those folders were walked. In A/deep the names with
  // two numbers form sequences at two depths, beside the plain frame1 and frame2.
  tree.addFiles({"s1.jpg", "s2.jpg", "s4.jpg", ".s3.jpg", "A/t1.png", "A/t3.png",
                 "A/deep/v1_1.tif", "A/deep/v1_3.tif", "A/deep/v2_2.tif", "A/deep/frame1.exr",
                 "A/deep/frame2.exr", "b/c/x10.dpx", "b/c/x12.dpx", "ok/k1", "ok/k2",
                 "notes/readme.txt", ".hidden/h1", ".hidden/h3", "ok/.more/m1", "ok/.more/m5"});
  // An empty folder prints nothing but still counts as read. With the root, A, A/deep, b, b/c,
  // notes and ok it makes the 8 folders of the summaries.
  tree.addFolder("b/empty");
}

}  // namespace

TEST(Tree, ReportsEveryFolderInPathOrderWithAnyNumberOfThreads) {
  TempFolder tree;
  makeSmallTree(tree);
  const std::string r = tree.withSeparator();
  const std::string gaps = r + "s1..2[3]4.jpg  (1/4 missing)\n" +
                           r + "A/t1[2]3.png  (1/3 missing)\n" +
                           r + "A/deep/v1_1[2]3.tif  (1/3 missing)\n" +
                           r + "b/c/x10[11]12.dpx  (1/3 missing)\n";
  const std::string summary = "8 FOLDERS READ, 8 SEQUENCES, 4 MISSING NUMBERS\n";
  const std::string all = r + "s1..2[3]4.jpg  (1/4 missing)\n" +
                          r + "A/t1[2]3.png  (1/3 missing)\n" +
                          r + "A/deep/frame1..2.exr  (2 elements)\n" +
                          r + "A/deep/v1..2_2.tif  (2 elements)\n" +
                          r + "A/deep/v1_1[2]3.tif  (1/3 missing)\n" +
                          r + "A/deep/v2_2.tif  (1 elements)\n" +
                          r + "b/c/x10[11]12.dpx  (1/3 missing)\n" +
                          r + "ok/k1..2  (2 elements)\n";
  for (const char* threads : {"1", "2", "8"}) {
    SCOPED_TRACE(threads);
    for (int round = 0; round < 3; ++round) {
      const BinaryRun run = runBinary({"-r", "-j", threads, tree.path().string()});
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.output, gaps + summary);
      EXPECT_EQ(run.errors, "");
    }
    const BinaryRun listAll = runBinary({"-ra", "-j", threads, tree.path().string()});
    EXPECT_EQ(listAll.output, all + summary);
  }
  // The threads from the hardware, and one page of HTML for the tree.
  EXPECT_EQ(runBinary({"--recursive", r}).output, gaps + summary);
  const BinaryRun page = runBinary({"-r", "-h", tree.path().string()});
  EXPECT_EQ(page.exitCode, 0);
  EXPECT_TRUE(page.output.starts_with("<!DOCTYPE html>\n")) << page.output;
  EXPECT_NE(page.output.find("<title>gapwarden: " + r + "</title>\n"), std::string::npos);
  // Each line with its strip, the lines of the largest gaps with their ids, and the summary
  // of the tree at the end.
  const std::string k = "<span style='color:black'>";
  EXPECT_NE(page.output.find("<pre>" + k + "<a id=\"f1d1s0\"></a>" + r + "s</span>"),
            std::string::npos);
  EXPECT_NE(page.output.find("</span>" + k + "<a id=\"f4d1s0\"></a>" + r + "b/c/x</span>"),
            std::string::npos);
  std::size_t strips = 0;
  const std::string strip = "<svg class=\"strip\" ";  // not the legend's swatches
  for (std::size_t at = page.output.find(strip); at != std::string::npos;
       at = page.output.find(strip, at + 1)) {
    ++strips;
  }
  EXPECT_EQ(strips, 4u);
  EXPECT_NE(page.output.find(k + summary + "</span></pre>\n<section id=\"summary\">"),
            std::string::npos)
      << page.output;
  EXPECT_NE(page.output.find("<caption>" + r + ": 14 files in 5 folders</caption>"),
            std::string::npos);
  // The depths of its folders add up: A/deep has a second depth.
  for (const char* depth :
       {"<tr><td class=\"n\">1</td><td class=\"n\">6</td><td class=\"n\">3</td>",
        "<tr><td class=\"n\">2</td><td class=\"n\">2</td><td class=\"n\">1</td>"}) {
    EXPECT_NE(page.output.find(depth), std::string::npos) << depth;
  }
  EXPECT_TRUE(page.output.ends_with("</section>\n</body>\n</html>\n")) << page.output;
  EXPECT_EQ(page.output.find("<!DOCTYPE", 1), std::string::npos);
}

TEST(Tree, AnswersForEveryFolderInPathOrder) {
  TempFolder tree;
  makeSmallTree(tree);
  std::ofstream(tree.path() / "ok" / "k2") << "frame";  // k1 stays empty
  const std::string r = tree.withSeparator();
  const std::string missing =
      r + "s3.jpg\n" + r + "A/t2.png\n" + r + "A/deep/v1_2.tif\n" + r + "b/c/x11.dpx\n";
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(threads);
    // Nothing but the names on standard output: no summary line.
    const BinaryRun names = runBinary({"-r", "-j", threads, "--missing", r});
    EXPECT_EQ(names.exitCode, 0);
    EXPECT_EQ(names.output, missing);
    EXPECT_EQ(names.errors, "");
    // A folder object before each folder's series, in the same order.
    const BinaryRun json = runBinary({"-r", "-j", threads, "--json", r});
    EXPECT_EQ(json.exitCode, 0);
    std::string folders;
    const std::string folderObject = "{\"type\":\"folder\",\"folder\":\"";
    for (std::size_t at = json.output.find(folderObject); at != std::string::npos;
         at = json.output.find(folderObject, at + 1)) {
      const std::size_t start = at + folderObject.size();
      folders += json.output.substr(start, json.output.find('"', start) - start) + "\n";
    }
    EXPECT_EQ(folders, r + "\n" + r + "A/\n" + r + "A/deep/\n" + r + "b/c/\n" + r + "ok/\n");
  }
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
    std::string errors;
  };
  const Case cases[] = {
      // --check beside the report, and beside an answer: 3 for a gap anywhere in the tree.
      {{"--check", r},
       3,
       r + "s1..2[3]4.jpg  (1/4 missing)\n" + r + "A/t1[2]3.png  (1/3 missing)\n" + r +
           "A/deep/v1_1[2]3.tif  (1/3 missing)\n" + r + "b/c/x10[11]12.dpx  (1/3 missing)\n" +
           "8 FOLDERS READ, 8 SEQUENCES, 4 MISSING NUMBERS\n",
       ""},
      {{"--check", "--missing", r + "ok"}, 0, "", ""},
      {{"--check", "--missing", "--empty-missing", r + "ok"}, 3, r + "ok/k1\n", ""},
      {{"--missing", "--expect", "1-3", r + "ok"}, 0, r + "ok/k3\n", ""},
      // Folders without a series say nothing; the root says it once, as the report does where
      // no name holds a digit.
      {{"--json", r + "notes"},
       2,
       "",
       "gapwarden: Files do not belong to any sequence in \"" + r + "notes/\"\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-r"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    const BinaryRun run = runBinary(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
  }
}

// Digits only in an extension make sequences of the report but no series: --check and the
// answers say so, of the tree as of a single folder; names without a digit get the report's
// message.
TEST(Tree, SaysOnceForItsRootThatNoFolderHoldsASeries) {
  TempFolder tree;
  tree.addFiles({"clips/clip.mp3", "clips/clip.mp4", "words/readme.txt"});
  const std::string r = tree.withSeparator();
  const std::string noSeries = "Files do not belong to any series";
  const std::string noSequence = "Files do not belong to any sequence";
  const std::string summary = "3 FOLDERS READ, 1 SEQUENCE, 0 MISSING NUMBERS\n";
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
    std::string errors;
  };
  const Case cases[] = {
      {{"-r", r}, 0, summary, ""},
      {{"-r", "--check", r}, 2, summary, "gapwarden: " + noSeries + " in \"" + r + "\"\n"},
      {{"-r", "--json", r}, 2, "", "gapwarden: " + noSeries + " in \"" + r + "\"\n"},
      {{"-r", "--check", r + "words"},
       2,
       "1 FOLDER READ, 0 SEQUENCES, 0 MISSING NUMBERS\n",
       "gapwarden: " + noSequence + " in \"" + r + "words/\"\n"},
      {{"-r", "--missing", r + "words"},
       2,
       "",
       "gapwarden: " + noSequence + " in \"" + r + "words/\"\n"},
      {{"--check", r + "clips"}, 2, "", "gapwarden: " + noSeries + "\n"},
      {{"--missing", r + "words"}, 2, "", "gapwarden: " + noSequence + "\n"},
      {{"--json", r + "clips"}, 2, "", "gapwarden: " + noSeries + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1] + " " + c.arguments.back());
    const BinaryRun run = runBinary(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    if (c.arguments.front() == "-r") {
      EXPECT_EQ(run.output, c.output);
    }
    EXPECT_EQ(run.errors, c.errors);
  }
}

// Folders whose names hold numbers come as the report orders names: s9, s10, s100 (not
// s10, s100, s9), in a tree and in a list of its paths, in the report and the answers.
TEST(Tree, OrdersFoldersByTheValueOfTheirNumbers) {
  TempFolder tree;
  tree.addFiles({"s10/f1", "s10/f3", "s100/f1", "s100/f3", "s9/f1", "s9/f3", "S9a/f1", "S9a/f3"});
  const std::string r = tree.withSeparator();
  const std::string list = r + "s10/f1\n" + r + "s100/f1\n" + r + "s100/f3\n" + r + "s10/f3\n" + r +
                           "s9/f1\n" + r + "s9/f3\n" + r + "S9a/f1\n" + r + "S9a/f3\n";
  const std::vector<std::string> order = {"s9/", "S9a/", "s10/", "s100/"};
  std::string report;
  std::string missing;
  for (const std::string& folder : order) {
    report += r + folder + "f1[2]3  (1/3 missing)\n";
    missing += r + folder + "f2\n";
  }
  BinarySetup fromList;
  fromList.input = Stream::pipe;
  fromList.inputText = list;
  struct Case {
    std::vector<std::string> arguments;
    const BinarySetup* setup;
    std::string output;
  };
  const BinarySetup plain;
  const Case cases[] = {
      {{"-r", r}, &plain, report + "5 FOLDERS READ, 4 SEQUENCES, 4 MISSING NUMBERS\n"},
      {{"-r", "--missing", r}, &plain, missing},
      {{"--from", "-", "-r"},
       &fromList,
       report + "4 FOLDERS READ, 4 SEQUENCES, 4 MISSING NUMBERS\n"},
      {{"--from", "-", "--missing"}, &fromList, missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments[1]);
    const BinaryRun run = runBinary(c.arguments, *c.setup);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, c.output);
  }
}

TEST(Tree, StopsAtTheDepthAskedAndAppliesAPatternInEveryFolder) {
  TempFolder tree;
  makeSmallTree(tree);
  const std::string r = tree.withSeparator();
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;
    std::string errors;
  };
  // Depth 0 is the root alone; depth 1 adds A, b, notes and ok, which makes 5 folders and leaves
  // out A/deep and b/c. A pattern chooses files, not folders, so all 8 are still read even when
  // nothing matches. In the case with several paths, b gives 3 folders and A/deep one, and v*
  // leaves out the frame files; the missing folder makes the exit code 2 without stopping the
  // rest. The counts of one also fix the singular words of the summary.
  const Case cases[] = {
      {{"--max-depth", "0", r}, 0,
       r + "s1..2[3]4.jpg  (1/4 missing)\n1 FOLDER READ, 1 SEQUENCE, 1 MISSING NUMBER\n", ""},
      {{"--max-depth=1", r}, 0,
       r + "s1..2[3]4.jpg  (1/4 missing)\n" + r + "A/t1[2]3.png  (1/3 missing)\n" +
           "5 FOLDERS READ, 3 SEQUENCES, 2 MISSING NUMBERS\n",
       ""},
      {{r + "*.png"}, 0,
       r + "A/t1[2]3.png  (1/3 missing)\n8 FOLDERS READ, 1 SEQUENCE, 1 MISSING NUMBER\n", ""},
      {{r + "k?"}, 0, "8 FOLDERS READ, 1 SEQUENCE, 0 MISSING NUMBERS\n", ""},
      {{r + "*.gif"}, 2, "8 FOLDERS READ, 0 SEQUENCES, 0 MISSING NUMBERS\n",
       "gapwarden: No files found in \"" + r + "\"\n"},
      {{r + "notes"}, 2, "1 FOLDER READ, 0 SEQUENCES, 0 MISSING NUMBERS\n",
       "gapwarden: Files do not belong to any sequence in \"" + r + "notes/\"\n"},
      // Several paths: one walk, in their order, one summary; a missing one is named.
      {{"-a", r + "b", r + "missing", r + "A/deep/v*"}, 2,
       r + "b/c/x10[11]12.dpx  (1/3 missing)\n" + r + "A/deep/v1..2_2.tif  (2 elements)\n" +
           r + "A/deep/v1_1[2]3.tif  (1/3 missing)\n" + r + "A/deep/v2_2.tif  (1 elements)\n" +
           "4 FOLDERS READ, 4 SEQUENCES, 2 MISSING NUMBERS\n",
       "gapwarden: Error: folder \"" + r + "missing/\" doesn't exist\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-r"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.arguments.back());
    const BinaryRun run = runBinary(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
  }
}

TEST(Tree, WalksIntoLinksToFoldersOnlyWhenAskedAndNeverRoundALoop) {
  TempFolder tree;
  tree.addFiles({"a/f1", "a/f3", "b/g1", "b/g3"});
  // Link targets are relative to the folder that holds the link: from a, ".." is the root and "."
  // is a itself, both loops. "../b" leads to a folder that is not above the link, so it is none.
  fs::create_directory_symlink("..", tree.path() / "a" / "up");
  fs::create_directory_symlink(".", tree.path() / "a" / "self");
  fs::create_directory_symlink("../b", tree.path() / "a" / "side");
  fs::create_symlink("../b/g1", tree.path() / "a" / "f2");  // a link to a file is a file
  const std::string r = tree.withSeparator();

  // The link f2 fills the gap between f1 and f3, so a has a complete sequence: it counts among the
  // 2 sequences but prints no line. The links to folders are passed over without a message.
  const BinaryRun plain = runBinary({"-r", r});
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.output,
            r + "b/g1[2]3  (1/3 missing)\n3 FOLDERS READ, 2 SEQUENCES, 1 MISSING NUMBER\n");
  EXPECT_EQ(plain.errors, "");

  for (const char* threads : {"1", "4"}) {
    SCOPED_TRACE(threads);
    const BinaryRun followed = runBinary({"-rL", "-j", threads, r});
    EXPECT_EQ(followed.exitCode, 0);
    // b is read twice, as a/side and as b, because only a folder above the link makes a loop. That
    // gives 4 folders, and g2 counts as missing twice. The two loops are not counted as folders
    // read.
    EXPECT_EQ(followed.output, r + "a/side/g1[2]3  (1/3 missing)\n" + r +
                                   "b/g1[2]3  (1/3 missing)\n" +
                                   "4 FOLDERS READ, 3 SEQUENCES, 2 MISSING NUMBERS\n");
    const std::string loop = "\", a loop: not walked again\n";
    // The loops are named on standard error in path order, self before up, with any number of
    // threads, and they leave the exit code at 0.
    EXPECT_EQ(followed.errors,
              "gapwarden: \"" + r + "a/self/\" leads back to \"" + r + "a/" + loop +
                  "gapwarden: \"" + r + "a/up/\" leads back to \"" + r + loop);
  }
}

TEST(Tree, NamesTheFoldersItMayNotReadAndReportsTheRest) {
  TempFolder tree;
  tree.addFiles({"p1", "p3", "locked/q1", "locked/q3", "search only/w1", "search only/w3",
                 "z/y1", "z/y3"});
  fs::permissions(tree.path() / "locked", fs::perms::none);
  // Execute permission without read lets a process pass through the folder but not list it, so its
  // files stay unknown and it must be reported just as "locked" is.
  fs::permissions(tree.path() / "search only",
                  fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  const std::string r = tree.withSeparator();
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(threads);
    const BinaryRun run = runBinary({"-r", "-j", threads, r}, true);
    // The unreadable folders decide the exit code even though the rest was reported. They have a
    // count of their own in the summary: only the root and z are among the folders read.
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.output, r + "p1[2]3  (1/3 missing)\n" + r + "z/y1[2]3  (1/3 missing)\n" +
                              "2 FOLDERS READ, 2 UNREADABLE, 2 SEQUENCES, 2 MISSING NUMBERS\n");
    EXPECT_EQ(run.errors,
              "gapwarden: Error: can't read folder \"" + r + "locked/\": Permission denied\n" +
              "gapwarden: Error: can't read folder \"" + r + "search only/\": Permission denied\n");
  }
  // A root it may not read is named as a single folder is, and only so.
  const BinaryRun root = runBinary({"-r", r + "locked"}, true);
  EXPECT_EQ(root.exitCode, 4);
  // The summary is printed even when nothing could be read, and the UNREADABLE part appears only
  // when its count is not zero, as the other tests' summaries show.
  EXPECT_EQ(root.output, "0 FOLDERS READ, 1 UNREADABLE, 0 SEQUENCES, 0 MISSING NUMBERS\n");
  EXPECT_EQ(root.errors,
            "gapwarden: Error: can't read folder \"" + r + "locked/\": Permission denied\n");
}

TEST(Tree, ShowsFolderNamesOfAnyBytesWithTheirControlsMasked) {
  TempFolder tree;
  // An ESC byte in a name could change the terminal's colours, so it is expected as '?' in the
  // report; the printable "[31mred" after it stays as it is.
  const std::string escape = "\x1b[31mred";
  // The lone byte e9 is no valid UTF-8. It must come out unchanged, since it is part of the real
  // name and no control character.
  const std::string latin1 = "caf\xe9";
  tree.addFiles({escape + "/n1", escape + "/n3", latin1 + "/m1", latin1 + "/m3"});
  const std::string r = tree.withSeparator();
  const BinaryRun run = runBinary({"-r", r});
  EXPECT_EQ(run.exitCode, 0);
  // The order follows the real names, not the masked ones: ESC is byte 1b and sorts before 'c'.
  // The third folder read is the root, which has no files of its own.
  EXPECT_EQ(run.output, r + "?[31mred/n1[2]3  (1/3 missing)\n" + r + latin1 +
                            "/m1[2]3  (1/3 missing)\n" +
                            "3 FOLDERS READ, 2 SEQUENCES, 2 MISSING NUMBERS\n");
}

TEST(Tree, RefusesBadOptionsBeforeItReadsAnything) {
  TempFolder tree;
  tree.addFiles({"a1.jpg", "a3.jpg"});
  // The file must exist, so that the refusal is for a file in a folder's place and not for a
  // missing path.
  const std::string file = (tree.path() / "a1.jpg").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // -1 and 0 lie just below the ranges that their messages name; --max-depth 0 itself is valid and
  // means the root alone.
  const Case cases[] = {
      {{"-r", "--max-depth", "-1", tree.path().string()},
       "--max-depth takes a number of levels from 0 up, not \"-1\""},
      {{"-r", "-j", "0", tree.path().string()},
       "--jobs takes a number of threads from 1 to 1024, not \"0\""},
      {{"-L", tree.path().string()}, "--follow works only with --recursive"},
      // A file, as the shell's glob gives them: the pattern belongs in quotes.
      {{"-r", tree.path().string(), file},
       "--recursive takes folders, not files: \"" + file +
           "\" (quote a pattern so that the tool applies it in every folder)"},
  };
  for (const Case& c : cases) expectRefusal(c.arguments, c.message);
}

TEST(Tree, EndsQuietlyWhenItsReaderGoesAway) {
  // About 400 KB of lines: more than the pipe and the tool's buffer hold.
  TempFolder tree;
  // The long stem makes every folder's one line more than 200 bytes long, so a thousand folders
  // are enough to fill the buffers.
  const std::string stem(200, 'n');
  for (int folder = 0; folder < 1000; ++folder) {
    // Counting from 1000 gives four digits to every name, 1000 to 1999. Each folder lacks number 2
    // and so prints a line without -a.
    std::string name = std::to_string(1000 + folder);  // not "f" + ...: GCC 12 warns wrongly
    name += '/';
    name += stem;
    tree.addFiles({name + "1", name + "3"});
  }
  BinarySetup closedPipe;
  // Ten bytes are less than the first line, so the reader goes away while nearly all of the report
  // is still to be written.
  closedPipe.readLimit = 10;
  const BinaryRun run = runBinary({"-r", tree.path().string()}, closedPipe);
  EXPECT_EQ(run.exitCode, 0);
  // A write to a pipe without a reader raises SIGPIPE, which ends a process by default. Signal 0,
  // exit code 0 and no message show that the tool takes it as a normal end.
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.errors, "");
}
