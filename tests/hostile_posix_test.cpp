// The real binary on folders and standard streams that anyone can make hostile: names with
// every byte, the longest names, deep and long numbers, huge folders, folders it may not
// read, and output that goes nowhere (faults_linux_test.cpp makes the system fail it).
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string bold = "</span><span style='color:black;font-weight:bold'>";
const std::string plain = "</span><span style='color:black'>";
const std::string red = "</span><span style='color:red'>";
const std::string orange = "</span><span style='color:orange'>";

// Creates empty files without the per-file folder checks of TempFolder::addFile, for folders
// of many thousands of names.
void createFiles(const fs::path& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << name.size() << " bytes: " << name;
    ::close(fd);
  }
}

// Control bytes as the tool shows them in a name that is not UTF-8: C0, DEL and C1.
std::string shown(std::string text) {
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || (byte >= 0x80 && byte <= 0x9F)) c = '?';
  }
  return text;
}

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

// A distinct lower-case prefix for each index, in the order of the indices.
std::string letters(std::size_t index, std::size_t count) {
  std::string text(count, 'a');
  for (std::size_t i = count; i-- > 0; index /= 26) text[i] = static_cast<char>('a' + index % 26);
  return text;
}

std::string contentsOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// The number of names of the huge-folder test: GAPWARDEN_HUGE_FOLDER_NAMES, else 100000.
std::size_t hugeFolderNames() {
  const char* configured = std::getenv("GAPWARDEN_HUGE_FOLDER_NAMES");
  return configured != nullptr ? std::stoul(configured) : 100000;
}

}  // namespace

TEST(Hostile, ShowsNamesHoldingEveryByte) {
  // Every byte from 1 to 255 but "/", in order: the digits make one run, 0123456789.
  std::string everyByte;
  for (int byte = 1; byte <= 255; ++byte) {
    if (byte != '/') everyByte.push_back(static_cast<char>(byte));
  }
  const std::size_t digits = everyByte.find("0123456789");
  const std::string prefix = shown(everyByte.substr(0, digits));
  const std::string rest = shown(everyByte.substr(digits + 10));
  std::string later = everyByte;
  later.replace(digits + 8, 2, "91");

  TempFolder folder;
  createFiles(folder.path(), {everyByte, later});
  const std::string base = folder.withSeparator();
  const std::string totals = "2 FILES BELONGING TO ONE OR MORE SEQUENCES\n";

  const BinaryRun console = runBinary({folder.path().string()});
  EXPECT_EQ(console.exitCode, 0);
  EXPECT_EQ(console.output, totals + "- 1 sequence:   [red]=missing\n" + base + prefix +
                                "123456789[123456790]123456791" + rest +
                                "  (1/3 missing)\n\n");
  EXPECT_EQ(console.errors, "");

  const BinaryRun html = runBinary({"-h", folder.path().string()});
  EXPECT_EQ(html.exitCode, 0);
  const std::size_t body = html.output.find("<pre>");
  const std::size_t summary = html.output.find("</pre>\n");
  ASSERT_NE(body, std::string::npos);
  ASSERT_NE(summary, std::string::npos);
  const std::string strip =
      "<svg class=\"strip\" width=\"720\" height=\"10\" viewBox=\"0 0 720 10\" "
      "preserveAspectRatio=\"none\" aria-hidden=\"true\"><rect x=\"240\" width=\"240\">"
      "<title>123456790</title></rect></svg>";
  EXPECT_EQ(html.output.substr(body, summary - body),
            "<pre>" + totals + "<span style='color:black'>- 1 sequence:   " + red + "[red]" +
                plain + "=missing\n<a id=\"f1d1s0\"></a>" + base + escaped(prefix) + bold +
                "123456789" + red + "[123456790]" + bold + "123456791" + plain + escaped(rest) +
                orange + "  (1/3 missing)\n" + strip + plain + "\n</span>");
  // The summary names the gap as its line does.
  EXPECT_NE(html.output.find("<a href=\"#f1d1s0\">" + base + escaped(prefix) + "[123456790]" +
                                 escaped(rest) + "</a>",
                             summary),
            std::string::npos)
      << html.output.substr(summary);
  EXPECT_EQ(html.errors, "");
}

TEST(Hostile, MasksTheC1ControlsOfNames) {
  // A terminal that honours C1 controls would take CSI (9B) and OSC (9D, ended by ST, 9C)
  // as commands: in UTF-8 as C2 9B, on their own in a name that is not UTF-8.
  TempFolder folder;
  const std::vector<std::string> stems = {"a\xC2\x9BJ", "b\xC2\x9Dtitle\xC2\x9C", "c\x9BJ",
                                          "d\xC2\xA0\xC3\xA9"};
  for (const std::string& stem : stems) {
    createFiles(folder.path(), {stem + "1.jpg", stem + "3.jpg"});
  }
  const std::string base = folder.withSeparator();
  const std::vector<std::string> shownStems = {"a?J", "b?title?", "c?J", "d\xC2\xA0\xC3\xA9"};
  std::string expected =
      "8 FILES BELONGING TO ONE OR MORE SEQUENCES\n- 4 sequences:   [red]=missing\n";
  for (const std::string& stem : shownStems) expected += base + stem + "1[2]3.jpg  (1/3 missing)\n";
  expected += "\n";

  const BinaryRun piped = runBinary({folder.path().string()});
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.output, expected);

  const TerminalRun shown = runOnTerminal({folder.path().string()}, {});
  EXPECT_EQ(shown.exitCode, 0);
  for (const std::string& stem : shownStems) {
    EXPECT_NE(shown.screen.find(base + stem + "\x1b["), std::string::npos) << stem;
  }
  for (const char control : {'\x9B', '\x9C', '\x9D'}) {
    EXPECT_EQ(shown.screen.find(control), std::string::npos) << shown.screen;
  }
}

TEST(Hostile, ReportsTheLongestNamesAndNumbers) {
  // A name holds at most 255 bytes, so the longest run a folder can show has 255 digits.
  const std::string stem(250, 'n');
  const std::string big = std::string(249, '0').insert(0, 1, '1');
  const std::string afterBig = std::string(248, '0').insert(0, 1, '1');
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::string line;  // after the folder part
  };
  const Case cases[] = {
      {"255-byte names", {stem + "1.jpg", stem + "3.jpg"}, stem + "1[2]3.jpg  (1/3 missing)"},
      {"250-digit runs",
       {big + ".x", afterBig + "3.x"},
       big + "[" + afterBig + "1-" + afterBig + "2]" + afterBig + "3.x  (2/4 missing)"},
      {"255 digits", {std::string(255, '9'), std::string(254, '9') + "7"},
       std::string(254, '9') + "7[" + std::string(254, '9') + "8]" + std::string(255, '9') +
           "  (1/3 missing)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    createFiles(folder.path(), c.names);
    const BinaryRun run = runBinary({folder.path().string()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "2 FILES BELONGING TO ONE OR MORE SEQUENCES\n"
                          "- 1 sequence:   [red]=missing\n" +
                              folder.withSeparator() + c.line + "\n\n");
    EXPECT_EQ(run.errors, "");
  }
}

TEST(Hostile, ReportsOneHundredAndTwentyDepths) {
  // A name of 120 runs, all 1, and for each depth a name with 3 at that depth: depth d has
  // d sequences, one of them with a gap.
  constexpr int depths = 120;
  auto nameWithThreeAt = [](int depth) {
    std::string name;
    for (int d = 1; d <= depths; ++d) name += d == depth ? "3_" : "1_";
    return name + "x";
  };
  std::vector<std::string> names = {nameWithThreeAt(0)};
  for (int d = 1; d <= depths; ++d) names.push_back(nameWithThreeAt(d));
  TempFolder folder;
  createFiles(folder.path(), names);

  std::string expected = "121 FILES BELONGING TO ONE OR MORE SEQUENCES IN 120 DEPTHS\n";
  for (int d = 1; d <= depths; ++d) {
    std::string before;
    for (int e = 1; e < d; ++e) before += "1_";
    std::string after = "_";
    for (int e = d + 1; e <= depths; ++e) after += "1_";
    expected += "- " + std::to_string(d) + (d > 1 ? " sequences" : " sequence") + " at depth " +
                std::to_string(d) + ":   [red]=missing\n" + folder.withSeparator() + before +
                "1[2]3" + after + "x  (1/3 missing)\n\n";
  }
  const BinaryRun run = runBinary({folder.path().string()});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(run.errors, "");
}

TEST(Hostile, ListsAHugeFolderOfOneNameSequences) {
  const std::size_t count = hugeFolderNames();
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) names.push_back(letters(i, 5) + "1.jpg");
  TempFolder folder;
  createFiles(folder.path(), names);

  const std::string base = folder.withSeparator();
  std::string expected = std::to_string(count) + " FILES BELONGING TO ONE OR MORE SEQUENCES\n";
  const BinaryRun complete = runBinary({folder.path().string()});
  EXPECT_EQ(complete.exitCode, 0);
  EXPECT_EQ(complete.output, expected);  // nothing but complete sequences

  expected += "- " + std::to_string(count) + " sequences:   [red]=missing\n";
  for (const std::string& name : names) {
    expected += base + name.substr(0, 6) + ".jpg  (1 elements)\n";
  }
  expected += "\n";
  const BinaryRun all = runBinary({"-a", folder.path().string()});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_TRUE(all.output == expected) << all.output.size() << " bytes, not " << expected.size();
  EXPECT_EQ(all.errors, "");
}

TEST(Hostile, TellsFoldersItMayNotReadFromEmptyOnes) {
  TempFolder folder;
  const std::string base = folder.withSeparator();
  struct Case {
    const char* name;
    fs::perms permissions;
    std::string argument;  // relative to the temporary folder
    int exitCode;
    std::string output;
    std::string error;  // after "gapwarden: Error: "
  };
  const std::string denied = "\": Permission denied\n";
  const Case cases[] = {
      {"closed", fs::perms::none, "closed", 4, "", "can't read folder \"" + base + "closed/" + denied},
      {"closed", fs::perms::none, "closed/inner", 4, "",
       "can't read folder \"" + base + "closed/inner/" + denied},
      {"search only", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
       "search only", 4, "", "can't read folder \"" + base + "search only/" + denied},
      // Names can be read without their files: the report needs nothing more.
      {"read only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       "read only", 0,
       "2 FILES BELONGING TO ONE OR MORE SEQUENCES\n- 1 sequence:   [red]=missing\n" + base +
           "read only/p1[2]3  (1/3 missing)\n\n", ""},
  };
  for (const Case& c : cases) {
    if (!fs::exists(folder.path() / c.name)) {
      folder.addFiles({std::string(c.name) + "/p1", std::string(c.name) + "/p3"});
      folder.addFile(std::string(c.name) + "/inner/p5");
      fs::permissions(folder.path() / c.name / "p1", fs::perms::none);  // files it can't open
      fs::permissions(folder.path() / c.name, c.permissions);
    }
    SCOPED_TRACE(c.argument);
    const BinaryRun run = runBinary({base + c.argument}, true);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.error.empty() ? "" : "gapwarden: Error: " + c.error);
  }
}

// Links the user may not follow are files it can't see: the folder is not reported as if
// they were missing.
TEST(Hostile, FailsAFolderOfLinksItMayNotFollow) {
  TempFolder folder;
  const std::string base = folder.withSeparator();
  folder.addFiles({"shoot/p7.jpg", "shoot/p9.jpg"});
  for (int i = 1; i <= 6; ++i) {
    std::string name = "p";  // not "p" + ...: GCC 12 warns wrongly of overlapping copies
    name += std::to_string(i) + ".jpg";
    folder.addFile("locked/" + name);
    fs::create_symlink(folder.path() / "locked" / name, folder.path() / "shoot" / name);
  }
  fs::create_symlink(folder.path() / "gone.jpg", folder.path() / "shoot" / "p8.jpg");
  fs::permissions(folder.path() / "locked", fs::perms::owner_all);
  const std::string cantRead = "gapwarden: Error: can't read folder \"" + base + "shoot/\": ";
  for (const char* answer : {"-a", "--missing"}) {
    SCOPED_TRACE(answer);
    const BinaryRun run = runBinary({answer, base + "shoot"}, true);
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, cantRead + "\"p1.jpg\": Permission denied\n");
  }
  // Its owner follows them; the link to nothing (p8) is no file.
  const BinaryRun owner = runBinary({"--missing", base + "shoot"});
  EXPECT_EQ(owner.exitCode, 0);
  EXPECT_EQ(owner.output, base + "shoot/p8.jpg\n");
}

// A name or an argument can hold a terminal's commands (ESC ] 2 ; ... BEL retitles an xterm,
// a C1 CSI starts a sequence on an 8-bit one): on a terminal --missing shows them as the report
// does, into a pipe it keeps the names' bytes, and messages never carry them.
TEST(Hostile, KeepsTheCommandsOfNamesAndArgumentsFromATerminal) {
  TempFolder folder;
  const std::string title = "\x1b]2;TITLE\x07";
  const std::string csi = "\xc2\x9b";
  folder.addFiles({title + "1.jpg", title + "3.jpg", csi + "1.png", csi + "3.png"});
  const std::string base = folder.withSeparator();
  const std::string target = folder.path().string();

  const TerminalRun missing = runOnTerminal({"--missing", target}, TerminalSetup{});
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_EQ(missing.screen, base + "?]2;TITLE?2.jpg\r\n" + base + "?2.png\r\n");
  const BinaryRun piped = runBinary({"--missing", target});
  EXPECT_EQ(piped.output, base + title + "2.jpg\n" + base + csi + "2.png\n");

  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // after "gapwarden: "
  };
  const Case cases[] = {
      {{"--color=" + title, target}, "--color takes auto, always or never, not \"?]2;TITLE?\""},
      {{"--missing", "--expect", title, target},
       "--expect takes FIRST-LAST, two numbers such as 1001-1100, not \"?]2;TITLE?\""},
      {{"--color=never", "--color=" + csi, target}, ""},
      {{base + title + "x/"}, "Error: folder \"" + base + "?]2;TITLE?x/\" doesn't exist"},
      {{"--missing", base + title + "x/"},
       "Error: folder \"" + base + "?]2;TITLE?x/\" doesn't exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const TerminalRun run = runOnTerminal(c.arguments, TerminalSetup{});
    // The report's own colours are escape sequences too: only the names' must not be there.
    EXPECT_EQ(run.screen.find("\x1b]"), std::string::npos) << run.screen;
    EXPECT_EQ(run.screen.find(csi), std::string::npos) << run.screen;
    if (!c.message.empty()) {
      EXPECT_NE(run.screen.find("gapwarden: " + c.message + "\r\n"), std::string::npos)
          << run.screen;
    }
  }
}

TEST(Hostile, GoesOnWhateverItsStandardStreamsAre) {
  TempFolder folder;
  // About a megabyte of report: more than the pipe and the tool's own buffer hold, so that
  // writes go on after the reader is gone.
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 20000; ++i) names.push_back(letters(i, 4) + "1.jpg");
  createFiles(folder.path(), names);
  const std::string target = folder.path().string();
  std::string report = "20000 FILES BELONGING TO ONE OR MORE SEQUENCES\n- 20000 sequences:   "
                       "[red]=missing\n";
  for (const std::string& name : names) {
    report += folder.withSeparator() + name.substr(0, 5) + ".jpg  (1 elements)\n";
  }
  report += "\n";

  TempFolder outputFolder;
  const std::string outputFile = (outputFolder.path() / "out.txt").string();
  BinarySetup outputClosed;
  outputClosed.output = Stream::closed;
  BinarySetup fullDisk;
  fullDisk.output = Stream::devFull;
  BinarySetup closedPipe;
  closedPipe.readLimit = 10;
  BinarySetup nonBlockingPipe;
  nonBlockingPipe.nonBlockingOutput = true;
  BinarySetup inputClosed;
  inputClosed.input = Stream::closed;
  BinarySetup noTerminal;
  noTerminal.newSession = true;
  BinarySetup noTerminalToFile = noTerminal;
  noTerminalToFile.outputFile = outputFile;
  BinarySetup everyStreamClosed;
  everyStreamClosed.input = everyStreamClosed.output = everyStreamClosed.errors = Stream::closed;
  struct Case {
    const char* what;
    BinarySetup setup;
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;  // what reached standard output
    std::string errors;  // and standard error
  };
  const std::vector<std::string> all = {"-a", target};
  const std::string noFolder = "gapwarden: Error: folder \"" + target + "/none/\" doesn't exist\n";
  const std::string cantWrite = "gapwarden: Error: can't write the report: ";
  const Case cases[] = {
      {"standard output closed", outputClosed, all, 4, "", cantWrite + "Bad file descriptor\n"},
      {"standard output closed, a message", outputClosed, {target + "/none"}, 2, "", noFolder},
      {"standard output closed, the usage", outputClosed, {}, 1, "", ""},
      {"a full disk", fullDisk, all, 4, "", cantWrite + "No space left on device\n"},
      {"a full disk, a message", fullDisk, {target + "/none"}, 2, "", noFolder},
      // The reader went away: the run ends there, quietly, as "head" expects.
      {"a pipe closed after 10 bytes", closedPipe, all, 0, report.substr(0, 10), ""},
      {"a non-blocking pipe", nonBlockingPipe, all, 0, report, ""},
      {"standard input closed", inputClosed, all, 0, report, ""},
      {"no terminal at all", noTerminal, all, 0, report, ""},
      {"no terminal, output to a file", noTerminalToFile, all, 0, "", ""},
      {"every stream closed", everyStreamClosed, all, 4, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BinaryRun run = runBinary(c.arguments, c.setup);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.output == c.output) << run.output.size() << " bytes, not " << c.output.size();
    if (std::string(c.what) == "standard output closed, the usage") {
      EXPECT_TRUE(run.errors.starts_with("Usage:\n")) << run.errors;
    } else {
      EXPECT_EQ(run.errors, c.errors);
    }
  }
  EXPECT_TRUE(contentsOf(outputFile) == report);
}
