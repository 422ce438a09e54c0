// The real binary on real folders, standard output redirected: the report, the messages, the
// command line and the exit codes as a POSIX user meets them.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/colour_lines.h"
#include "support/refusal.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

// Compared as a whole, spaces and line ends included: a change to the usage must be made here too.
// Unlike the other messages it has no "gapwarden: " before it.
const std::string usageText =
    "Usage:\n"
    "         gapwarden [-a] [-h] \"/path/to/folder[/mypic??_*.jpg]\"\n"
    "Options:\n"
    "         -a sums-up all sequences even complete ones (no missing elements)\n"
    "\n"
    "         -h forces html output of the colors. In this mode, use the\n"
    "         command as is: \"gapwarden -h /my/path > listing.htm\"\n"
    "Try \"gapwarden --help\" for every option.\n";

}  // namespace

TEST(Binary, WritesTheUsageToStandardErrorWithoutAPath) {
  // Three ways to name no path: nothing at all, an option alone, and a "--" with nothing after it.
  // Each must end with the same text and the exit code 1.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"-a"},
        std::vector<std::string>{"--color=never", "--"}}) {
    const BinaryRun run = runBinary(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, usageText);
  }
}

TEST(Binary, AnswersHelpVersionAndBadOptions) {
  const BinaryRun help = runBinary({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // The version is put together with the literals at compile time, so the test follows the build's
  // version and needs no change for a new one.
  EXPECT_TRUE(help.output.starts_with("gapwarden " GAPWARDEN_VERSION ": ")) << help.output;
  for (const char* option :
       {"-a, --all", "-h, --html", "--color WHEN", "-V, --version", "--help", "--from FILE",
        "-0, --null", "--match PATTERN", "find /renders -type f -print0 | gapwarden --from - -0",
        "aws s3 ls --recursive s3://bucket/renders/ |\n    gapwarden --from - --from-format s3ls",
        "Exit status:"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(help.output.find('\r'), std::string::npos);
  // Goes from line end to line end: start is the first character of a line and end its line feed,
  // so end - start is the length without it. The length is in bytes. The loop ends when no line
  // feed is left.
  for (std::size_t start = 0, end; (end = help.output.find('\n', start)) != std::string::npos;
       start = end + 1) {
    EXPECT_LE(end - start, 80u) << help.output.substr(start, end - start);  // a terminal's width
  }
  EXPECT_EQ(help.errors, "");

  for (const char* option : {"--version", "-V"}) {
    const BinaryRun version = runBinary({option});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "gapwarden " GAPWARDEN_VERSION "\n");
  }

  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // In "-ax" the first letter is a known option, so the message names only the "-x" that isn't. An
  // option given twice is refused with both its values.
  const Case cases[] = {
      {{"--frob", "/tmp"}, "unknown option \"--frob\" (see \"gapwarden --help\")"},
      {{"-ax", "/tmp"}, "unknown option \"-x\" (see \"gapwarden --help\")"},
      {{"--color=sometimes", "/tmp"}, "--color takes auto, always or never, not \"sometimes\""},
      {{"--color=always", "--color=never", "/tmp"},
       "--color is given twice, with \"always\" and \"never\""},
  };
  for (const Case& c : cases) expectRefusal(c.arguments, c.message);
}

TEST(Binary, EndsWithAMessageOnStandardErrorWhenThereIsNothingToReport) {
  TempFolder folder;
  // None of these makes a series in the folder itself: the readme has no number, one image lies a
  // folder deeper, and the other is hidden by its leading dot.
  folder.addFiles({"readme.txt", "sub/page1.jpg", ".hidden2.jpg"});
  folder.addFolder("empty");
  folder.addFolder("locked");
  folder.addFile("locked/page3.jpg");
  // Comes after the file is put in: once the permissions are gone, nothing more can be added to
  // the folder.
  std::filesystem::permissions(folder.path() / "locked", std::filesystem::perms::none);
  const std::string base = folder.withSeparator();
  struct Case {
    std::string argument;
    int exitCode;
    std::string message;
  };
  // The exit code tells the kinds apart: 2 where nothing was found to report, 4 where the folder
  // is there but can't be read. A slash at the end makes a name a folder, so "readme.txt/" is
  // refused as one. "*.jpg" finds nothing, as the pattern passes over the hidden image.
  const Case cases[] = {
      {base + "missing", 2, "Error: folder \"" + base + "missing/\" doesn't exist"},
      {base + "readme.txt/", 2, "Error: \"" + base + "readme.txt/\" is not a folder"},
      {base + "*.jpg", 2, "No files found in \"" + base + "\""},
      // A file named as typed that isn't there, in a folder that is, is said as ls says it.
      {base + "nosuch.jpg", 2, base + "nosuch.jpg: No such file or directory"},
      {base + "nowhere/nosuch.jpg", 2, "Error: folder \"" + base + "nowhere/\" doesn't exist"},
      {base + "empty", 2, "No files found in \"" + base + "empty/\""},
      {base + "locked", 4, "Error: can't read folder \"" + base + "locked/\": Permission denied"},
      {folder.path().string(), 2, "Files do not belong to any sequence"},
      {"", 2, "Error: folder \"\" doesn't exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const BinaryRun run = runBinary({c.argument}, true);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Standard output stays empty, so a listing redirected to a file doesn't get the message in
    // it.
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "gapwarden: " + c.message + "\n");
  }
}

TEST(Binary, NamesTheFolderOfEachMessageWhenSeveralAreChecked) {
  TempFolder folder;
  folder.addFiles({"notes/readme.txt", "scans/p1.jpg", "scans/p3.jpg", "scans/notes.txt"});
  const std::string base = folder.withSeparator();
  // The first and the last path fail and the middle one has a gap: the report of the middle one is
  // still written, and the exit code is 2 all the same. The last path is a file in a folder that
  // exists, so the message names the file and not the folder.
  const BinaryRun report = runBinary({base + "notes", base + "scans", base + "scans/nosuch.jpg"});
  EXPECT_EQ(report.exitCode, 2);
  EXPECT_NE(report.output.find("scans/p1[2]3.jpg  (1/3 missing)"), std::string::npos) << report.output;
  EXPECT_EQ(report.errors, "gapwarden: Files do not belong to any sequence in \"" + base +
                               "notes/\"\n" + "gapwarden: " + base +
                               "scans/nosuch.jpg: No such file or directory\n");
  const BinaryRun answers = runBinary({"--missing", base + "notes", base + "scans"});
  EXPECT_EQ(answers.exitCode, 2);
  // No name holds a digit: the report's message, also for the answers.
  EXPECT_EQ(answers.errors,
            "gapwarden: Files do not belong to any sequence in \"" + base + "notes/\"\n");
  // Files of one folder named together are one folder: the message stays as it is.
  const BinaryRun named = runBinary({base + "scans/notes.txt", base + "notes/readme.txt"});
  EXPECT_EQ(named.errors, "gapwarden: Files do not belong to any sequence in \"" + base +
                              "scans/\"\n" + "gapwarden: Files do not belong to any sequence in \"" +
                              base + "notes/\"\n");
}

TEST(Binary, WritesTheReportWithLineFeedsAndWithoutColourBytes) {
  TempFolder folder;
  // The img files lack 4, 7 and 8 of the numbers 1 to 11, which gives "3/11 missing". Eight img
  // and two cap files make the ten of the header; readme.txt has no number and isn't counted.
  folder.addFiles({"img1.jpg", "img2.jpg", "img3.jpg", "img5.jpg", "img6.jpg", "img9.jpg",
                   "img10.jpg", "img11.jpg", "cap2.png", "cap3.png", "readme.txt"});
  const std::string base = folder.withSeparator();
  const std::string header = "10 FILES BELONGING TO ONE OR MORE SEQUENCES\n"
                             "- 2 sequences:   [red]=missing\n";
  // The files have no leading zeros, but the line pads every number to the two digits of the
  // largest, 11. A run of numbers is written with "..", and a run of missing ones with "-" in
  // brackets.
  const std::string imgLine = base + "img01..03[04]05..06[07-08]09..11.jpg  (3/11 missing)\n";

  const BinaryRun plain = runBinary({folder.path().string()});
  EXPECT_EQ(plain.exitCode, 0);
  // The header counts both sequences although only the one with gaps has a line: the complete cap
  // series is counted but not listed.
  EXPECT_EQ(plain.output, header + imgLine + "\n");
  EXPECT_EQ(plain.errors, "");

  for (const char* options : {"-a", "--all"}) {
    const BinaryRun all = runBinary({options, folder.path().string()});
    EXPECT_EQ(all.exitCode, 0);
    // With -a the complete series gets its line too, in name order before img. Its numbers are
    // padded to the same two digits as those of img.
    EXPECT_EQ(all.output, header + base + "cap02..03.png  (2 elements)\n" + imgLine + "\n");
  }
}

TEST(Binary, WritesALongLineScannedOnThreads) {
  // Enough files for the scan to be cut into pieces on threads: a series missing every other
  // number, one line long, beside a short complete one.
  TempFolder folder;
  folder.addFiles({"cap1.png", "cap2.png", "cap3.png"});
  // An odd last number, so that the series begins and ends with a file. The odd numbers up to
  // 65999 are 33000 files, which with the three cap files makes 33003, and the even ones between
  // them are the 32999 missing.
  constexpr int last = 65999;
  std::string line = folder.withSeparator() + "f";
  for (int n = 1; n <= last; ++n) {
    const std::string digits = std::to_string(n);
    // The files are named without zeros, while the expected line pads each number to the five
    // digits of 65999.
    if (n % 2 == 1) folder.addFile(std::string("f").append(digits).append(".x"));
    if (n % 2 == 0) line += '[';
    // Needs numbers of at most five digits, as the unsigned subtraction would wrap around for
    // more. Since files and gaps take turns, no two numbers join into a run and each one is
    // written out.
    line.append(5 - digits.size(), '0').append(digits);
    if (n % 2 == 0) line += ']';
  }
  const BinaryRun run = runBinary({"-a", folder.path().string()});
  EXPECT_EQ(run.exitCode, 0);
  // The cap numbers are padded to five digits as well: the sequences listed together share the
  // width of the largest number.
  EXPECT_EQ(run.output, "33003 FILES BELONGING TO ONE OR MORE SEQUENCES\n"
                        "- 2 sequences:   [red]=missing\n" +
                            folder.withSeparator() + "cap00001..00003.png  (3 elements)\n" +
                            line + ".x  (32999/65999 missing)\n\n");
  EXPECT_EQ(run.errors, "");
}

TEST(Binary, WritesAnHtmlPage) {
  TempFolder folder;
  // The "&" in two of the names must come out as "&amp;" wherever the page shows the name, in the
  // report as well as in the summary.
  folder.addFiles({"img1.jpg", "img2.jpg", "img3.jpg", "img5.jpg", "img6.jpg", "img9.jpg",
                   "img10.jpg", "img11.jpg", "cap2.png", "cap3.png", "a&b1.gif", "a&b3.gif"});
  const std::string base = folder.withSeparator();
  // Each of these three closes the span before it and opens the next, so spans follow one another
  // and are never nested. The letters stand for the bold black of numbers that are there, the
  // plain black of the text around them, and the red of missing ones.
  const std::string b = "</span><span style='color:black;font-weight:bold'>";
  const std::string k = "</span><span style='color:black'>";
  const std::string r = "</span><span style='color:red'>";
  const std::string svg = "<svg class=\"strip\" width=\"720\" height=\"10\" "
                          "viewBox=\"0 0 720 10\" preserveAspectRatio=\"none\" "
                          "aria-hidden=\"true\">";
  // The joined short options and the long form must give the same page, byte for byte.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-ah", folder.path().string()},
        std::vector<std::string>{"-a", "--html-page", folder.path().string()}}) {
    const BinaryRun html = runBinary(arguments);
    EXPECT_EQ(html.exitCode, 0);
    const std::size_t bodyStart = html.output.find("<body>");
    ASSERT_NE(bodyStart, std::string::npos) << html.output;
    const std::string head = html.output.substr(0, bodyStart);
    EXPECT_TRUE(head.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
                                 "<meta charset=\"utf-8\">\n"))
        << head;
    EXPECT_NE(head.find("<title>gapwarden: " + base + "</title>"), std::string::npos) << head;
    // The top line links to the summary and holds the strips' legend (html_page_test).
    const std::string nav = "<body>\n<nav><a href=\"#summary\">Summary</a> at the end of the page.";
    ASSERT_TRUE(html.output.substr(bodyStart).starts_with(nav)) << html.output;
    const std::size_t navEnd = html.output.find("</nav>\n", bodyStart);
    ASSERT_NE(navEnd, std::string::npos);
    // The report reads as on the terminal: its own line ends, no "<br>", spans as always. A
    // strip follows each line, the lines with the largest gaps have ids, and the summary at
    // the end links to them.
    EXPECT_EQ(html.output.substr(navEnd + 7),
              "<pre>12 FILES BELONGING TO ONE OR MORE SEQUENCES\n<span style='color:black'>"
              "- 3 sequences:   " + r + "[red]" + k + "=missing\n<a id=\"f1d1s0\"></a>" +
                  base + "a&amp;b" + b + "01" + r + "[02]" + b + "03" + k + ".gif" +
                  "</span><span style='color:orange'>  (1/3 missing)\n" + svg +
                  "<rect x=\"240\" width=\"240\"><title>02</title></rect></svg>" + k + base +
                  "cap" + b + "02..03" + k + ".png</span><span style='color:green'>"
                  "  (2 elements)\n" + svg + "</svg><a id=\"f1d1s2\"></a>" + k + base + "img" +
                  b + "01..03" + r + "[04]" + b + "05..06" + r + "[07-08]" + b + "09..11" + k +
                  ".jpg</span><span style='color:orange'>  (3/11 missing)\n" + svg +
                  "<rect x=\"196\" width=\"65\"><title>04</title></rect>"
                  "<rect x=\"392\" width=\"131\"><title>07-08</title></rect></svg>" + k +
                  "\n</span></pre>\n<section id=\"summary\">\n<h2>Summary</h2>\n<table>\n"
                  "<caption>" + base + ": 12 files</caption>\n"
                  "<thead><tr><th>depth</th><th>sequences</th><th>with gaps</th>"
                  "<th>missing numbers</th><th>largest gaps</th></tr></thead>\n<tbody>\n"
                  "<tr><td class=\"n\">1</td><td class=\"n\">3</td><td class=\"n\">2</td>"
                  "<td class=\"n\">4</td><td><ol>"
                  "<li><a href=\"#f1d1s2\">" + base + "img[07-08].jpg</a> (2 missing)</li>"
                  "<li><a href=\"#f1d1s0\">" + base + "a&amp;b[02].gif</a> (1 missing)</li>"
                  "<li><a href=\"#f1d1s2\">" + base + "img[04].jpg</a> (1 missing)</li>"
                  "</ol></td></tr>\n</tbody>\n</table>\n</section>\n</body>\n</html>\n");
    EXPECT_EQ(html.errors, "");
  }
  // A message goes to standard error, and no page is begun for it.
  const BinaryRun missing = runBinary({"-h", base + "missing"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.output, "");
}

TEST(Binary, WritesAPageThatAValidatorAccepts) {
  // Debian's tidy reads the page as HTML5 and names every fault it finds: a stray or missing
  // tag, a missing doctype or title, a byte that is not UTF-8.
  if (!hasProgram("tidy")) FAIL() << "tidy is missing (apt-get install tidy)";
  TempFolder folder;
  // The names hold what could break the markup: "&", angle brackets, both kinds of quote, and
  // letters outside ASCII, in the folders as well as in the files.
  folder.addFiles({"a & b/x<1>.jpg", "a & b/x<3>.jpg", "a & b/it's \"1\".png",
                   "a & b/it's \"2\".png", "été/日本_1_v1.tif", "été/日本_4_v2.tif",
                   "été/notes.txt"});
  // A line of 2999 entries, most of which the page keeps in a box.
  for (int frame = 1; frame < 3000; frame += 2) {
    folder.addFile("long/f" + std::to_string(frame) + ".exr");
  }
  const std::filesystem::path root = folder.path();
  // The page goes to a folder of its own, so that the recursive run over the root doesn't meet its
  // own output.
  TempFolder outputFolder;
  const std::string page = (outputFolder.path() / "report.html").string();
  BinarySetup toFile;
  toFile.outputFile = page;
  const std::vector<std::string> folders = {(root / "a & b").string(), (root / "été").string(),
                                            (root / "long").string()};
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-ah", folders[0], folders[1], folders[2]},
        std::vector<std::string>{"-rah", root.string()}}) {
    SCOPED_TRACE(arguments[0]);
    const BinaryRun run = runBinary(arguments, toFile);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // tidy writes what it finds to standard error, so the streams are joined to catch it. With -e
    // it only checks and doesn't print the page. It ends with a code other than 0 for a warning as
    // well as for an error.
    const CommandRun tidy = runCommand("tidy -q -e -utf8 '" + page + "' 2>&1");
    EXPECT_EQ(tidy.exitCode, 0) << tidy.output;
    EXPECT_EQ(tidy.output, "");

    // A strip under each line of a sequence that the report shows.
    std::vector<std::string> textArguments = arguments;
    // Takes the "h" out of the joined options, "-ah" to "-a" and "-rah" to "-ra", so that the same
    // report comes out as text to count its lines.
    textArguments[0].erase(textArguments[0].find('h'), 1);
    const BinaryRun text = runBinary(textArguments);
    std::size_t lines = 0;
    std::istringstream reportLines(text.output);
    for (std::string line; std::getline(reportLines, line);) {
      // The count at the end of a line tells a sequence from the headers and the empty lines.
      if (line.ends_with(" missing)") || line.ends_with(" elements)")) ++lines;
    }
    const std::string html = runBinary(arguments).output;
    std::size_t strips = 0;
    for (std::size_t at = html.find("<svg class=\"strip\""); at != std::string::npos;
         at = html.find("<svg class=\"strip\"", at + 1)) {
      ++strips;
    }
    EXPECT_EQ(strips, lines) << text.output;
    // A fixed number beside the comparison above, which would also hold if the report and the page
    // were both empty. Both ways of naming the folders must give the same lines.
    EXPECT_EQ(lines, 6u);
  }
}

TEST(Binary, ChecksSeveralPathsFilesAndPatterns) {
  TempFolder folder;
  folder.addFiles({"shoot/IMG_1.JPG", "shoot/IMG_2.JPG", "shoot/IMG_4.JPG", "shoot/IMG_3.CR2",
                   "2024.06.01 Wedding/p1.jpg", "2024.06.01 Wedding/p3.jpg", "-x/f1", "-x/f3"});
  const std::string base = folder.withSeparator();
  const std::string shoot = base + "shoot/";
  // Number 3 is there as a CR2 file only. Since just the JPG files are named or matched, it
  // doesn't fill the gap as it could in a report on the whole folder.
  const std::string jpegs = "3 FILES BELONGING TO ONE OR MORE SEQUENCES\n"
                            "- 1 sequence:   [red]=missing\n" +
                            shoot + "IMG_1..2[3]4.JPG  (1/4 missing)\n\n";
  // The shell's glob names the files; the quoted pattern lets the tool find them.
  const BinaryRun glob =
      runBinary({shoot + "IMG_1.JPG", shoot + "IMG_2.JPG", shoot + "IMG_4.JPG"});
  EXPECT_EQ(glob.exitCode, 0);
  EXPECT_EQ(glob.output, jpegs);
  const BinaryRun pattern = runBinary({shoot + "*.JPG"});
  EXPECT_EQ(pattern.output, jpegs);

  // A folder with dots is a folder, with or without its slash; "--" lets a path start with "-".
  const std::string wedding = "2 FILES BELONGING TO ONE OR MORE SEQUENCES\n"
                              "- 1 sequence:   [red]=missing\n" +
                              base + "2024.06.01 Wedding/p1[2]3.jpg  (1/3 missing)\n\n";
  for (const std::string& path : {base + "2024.06.01 Wedding", base + "2024.06.01 Wedding/"}) {
    const BinaryRun run = runBinary({path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, wedding);
  }
  BinarySetup inFolder;
  inFolder.workingFolder = folder.path().string();
  // Without the "--" this path would be read as an option. The working folder is set so that the
  // path can be typed with its dash first, and the report shows it as typed.
  const BinaryRun dashed = runBinary({"--", "-x"}, inFolder);
  EXPECT_EQ(dashed.exitCode, 0);
  EXPECT_EQ(dashed.output, "2 FILES BELONGING TO ONE OR MORE SEQUENCES\n"
                           "- 1 sequence:   [red]=missing\n-x/f1[2]3  (1/3 missing)\n\n");

  // Folders one after the other; the missing one is named on standard error, and its exit
  // code is the run's.
  const BinaryRun several = runBinary({base + "2024.06.01 Wedding", base + "none", shoot + "*.JPG"});
  EXPECT_EQ(several.exitCode, 2);
  EXPECT_EQ(several.output, wedding + jpegs);
  EXPECT_EQ(several.errors, "gapwarden: Error: folder \"" + base + "none/\" doesn't exist\n");

  // Files and patterns without a folder are the current folder's.
  BinarySetup inShoot;
  inShoot.workingFolder = shoot;
  const BinaryRun here = runBinary({"IMG_1.JPG", "IMG_2.JPG", "IMG_4.JPG"}, inShoot);
  const BinaryRun herePattern = runBinary({"*.JPG"}, inShoot);
  EXPECT_EQ(here.output, herePattern.output);
  // Names typed without a folder are shown with "./" before them. The line feeds on both sides
  // make this a whole line and not a part of a longer one.
  EXPECT_NE(here.output.find("\n./IMG_1..2[3]4.JPG  (1/4 missing)\n"), std::string::npos)
      << here.output;
}

TEST(Binary, ColoursOnlyWhenAskedIntoAPipe) {
  TempFolder folder;
  folder.addFiles({"img1.jpg", "img3.jpg"});
  const std::string target = folder.path().string();
  const BinaryRun always = runBinary({"--color=always", target});
  EXPECT_EQ(always.exitCode, 0);
  // Each colour code begins with a 0 that clears what came before: the number that is there is
  // bold, and the missing one, brackets included, is bold in the colour 196.
  EXPECT_NE(always.output.find("img\x1b[0;1m" "1\x1b[0;1;38;5;196m[2]"), std::string::npos)
      << always.output;
  // Each line gives the terminal its own colours back before its end: `head` leaves none.
  EXPECT_EQ(lineThatKeepsItsColour(always.output), "");
  // The colours are reset before the line feed and not after it, so the empty line at the end
  // carries no code.
  EXPECT_TRUE(always.output.ends_with("missing)\x1b[0m\n\n")) << always.output;
  // NO_COLOR speaks for automatic colours only: --color=always still wins.
  BinarySetup noColour;
  noColour.environment = {"NO_COLOR=1"};
  EXPECT_EQ(runBinary({"--color=always", target}, noColour).output, always.output);
  // The output isn't a terminal here, so automatic colours stay off without NO_COLOR being set,
  // and must match "never" in writing no escape character.
  for (const char* choice : {"--color=never", "--color=auto"}) {
    const BinaryRun run = runBinary({choice, target});
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << choice;
  }
}
