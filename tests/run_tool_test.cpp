/*
 * Runs the tool in process on temporary folders and compares exit code, standard output with its
 * colours, and standard error. All output lands in one shared recording, so each run resets it,
 * then sets a key press or output fault if wanted, and reads it before the next run. Expected
 * texts depend on the native host, because messages go to standard error on some hosts and into
 * the report on others.
 */
#include "app/run_tool.h"

#include <gtest/gtest.h>

#include "support/native_host.h"
#include "support/recording_console.h"
#include "support/temp_folder.h"

namespace {

struct ToolRun {
  int exitCode;
  std::string written;   // standard output, with colours
  std::string messages;  // standard error
};

// The native host, with "-h" writing the HTML text of the report alone, as on Windows.
const HostStyle& fragmentHost() {
  // Copies the native style once and changes one field, so the separator and the stream for
  // messages stay those of the machine. Being static, it outlives the returned reference's users.
  static const HostStyle host = [] {
    HostStyle style = nativeHost();
    style.htmlIsPage = false;
    return style;
  }();
  return host;
}

// Takes options and path as one text. keyAtPoll says at which poll a key is pressed, 1 being the
// first; the default 0 leaves the run undisturbed. It is set after the reset so that the reset
// can't clear it.
ToolRun runOn(const std::string& argument, std::size_t keyAtPoll = 0) {
  resetRecording();
  recording().keyAtPoll = keyAtPoll;
  const int exitCode = runTool(argument, fragmentHost());
  return {exitCode, recordedWithColours(), recording().messages.bytes};
}

// Fills a Request directly, which skips argument parsing and leaves the options at their defaults.
ToolRun runOnPaths(const std::vector<std::string>& paths) {
  resetRecording();
  Request request;
  request.paths = paths;
  const int exitCode = runTool(request, nativeHost());
  return {exitCode, recordedWithColours(), recording().messages.bytes};
}

}  // namespace

TEST(RunTool, EndsWithAMessageWhenThereIsNothingToReport) {
  TempFolder folder;
  folder.addFiles({"readme.txt", "notes.txt", "sub/page1.jpg"});
  TempFolder empty;
  const std::string missing = folder.withSeparator() + "missing";
  const std::string file = folder.withSeparator() + "readme.txt";
  const char separator = nativeHost().separator;
  struct Case {
    std::string argument;
    std::string message;      // as standard error shows it
    std::string htmlMessage;  // as an HTML report shows it
  };
  const Case cases[] = {
      {missing, "Error: folder \"" + missing + separator + "\" doesn't exist", ""},
      {file + separator, "Error: folder \"" + file + separator + "\" doesn't exist", ""},
      {"-h " + missing + "&<x>",
       "Error: folder \"" + missing + "&<x>" + separator + "\" doesn't exist",
       "Error: folder \"" + missing + "&amp;&lt;x&gt;" + separator + "\" doesn't exist"},
      {empty.path().string(), "No files found in \"" + empty.withSeparator() + "\"", ""},
      {folder.path().string(), "Files do not belong to any sequence", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const ToolRun run = runOn(c.argument);
    EXPECT_EQ(run.exitCode, EXIT_NOTHING_TO_REPORT);
    if (nativeHost().messagesOnStandardError) {
      // A file named with a separator is not a folder, and POSIX says so.
      const std::string message =
          c.argument == file + separator
              ? "Error: \"" + file + separator + "\" is not a folder"
              : c.message;
      EXPECT_EQ(run.written, "{7}");
      EXPECT_EQ(run.messages, "gapwarden: " + message + "\r\n");
    } else {
      // An empty htmlMessage means the plain message is expected; only the "-h" case has
      // characters that must be escaped.
      EXPECT_EQ(run.written, "{7}" + (c.htmlMessage.empty() ? c.message : c.htmlMessage) + "\r\n");
      EXPECT_EQ(run.messages, "");
    }
  }
}

// The missing folder stands between two good ones: its failure must not keep b from being
// reported, and b's success must not lower the exit code again.
TEST(RunTool, ReportsSeveralPathsAndGivesTheHighestExitCode) {
  TempFolder folder;
  folder.addFiles({"a/img1.jpg", "a/img3.jpg", "b/x1.png", "b/x2.png", "b/x4.png"});
  const std::string a = (folder.path() / "a").string();
  const std::string b = (folder.path() / "b").string();
  const std::string base = folder.withSeparator();
  const char separator = nativeHost().separator;
  const ToolRun both = runOnPaths({a, base + "missing", b});
  EXPECT_EQ(both.exitCode, EXIT_NOTHING_TO_REPORT);
  const std::string message = "Error: folder \"" + base + "missing" + separator + "\" doesn't exist";
  const bool onErrors = nativeHost().messagesOnStandardError;
  // For b, the files 1, 2 and 4 give the run 1..2, the gap [3] and then 4; one of four numbers is
  // absent, hence 1/4.
  EXPECT_EQ(both.written,
            "{7}2 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
            "- 1 sequence:   {12}[red]{7}=missing\r\n" +
                a + separator + "img{15}1{12}[2]{15}3{7}.jpg{14}  (1/3 missing)\r\n{7}\r\n{7}" +
                (onErrors ? "" : message + "\r\n") +
                "3 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                "- 1 sequence:   {12}[red]{7}=missing\r\n" +
                b + separator + "x{15}1..2{12}[3]{15}4{7}.png{14}  (1/4 missing)\r\n{7}\r\n{7}");
  EXPECT_EQ(both.messages, onErrors ? "gapwarden: " + message + "\r\n" : "");
  EXPECT_EQ(runOnPaths({a, b}).exitCode, EXIT_DONE);
}

// A failed output ends the run with EXIT_FAILED and a message that closes with the fault's own
// text. A closed one ends the plain report quietly as done.
TEST(RunTool, EndsARunWhoseOutputFails) {
  TempFolder folder;
  folder.addFiles({"a/img1.jpg", "a/img3.jpg", "b/x1.png", "b/x3.png"});
  const std::string a = (folder.path() / "a").string();
  const std::string b = (folder.path() / "b").string();
  struct Case {
    OutputFault::Kind kind;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {OutputFault::Kind::failed, EXIT_FAILED,
       std::string(nativeHost().programName) + ": Error: can't write the report: No space\r\n"},
      {OutputFault::Kind::closed, EXIT_DONE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    resetRecording();
    // Twenty bytes are exactly "2 FILES BELONGING TO", so the fault strikes inside the first
    // folder's heading. The colour set before it uses up none of them.
    recording().faultAfterBytes = 20;
    recording().fault = {c.kind, "No space"};
    Request request;
    request.paths = {a, b};
    EXPECT_EQ(runTool(request, nativeHost()), c.exitCode);
    // Nothing of the second folder is even looked at: its line would come after the fault.
    EXPECT_EQ(recording().report.bytes, "2 FILES BELONGING TO");
    EXPECT_EQ(recording().messages.bytes, c.message);
  }
}

TEST(RunTool, ReportsAFolderFromEndToEnd) {
  TempFolder folder;
  // notes.txt has no number, so the heading counts three files, not four.
  folder.addFiles({"img1.jpg", "img2.jpg", "img4.jpg", "notes.txt"});
  const std::string shown = folder.withSeparator();

  const ToolRun console = runOn(folder.path().string());
  EXPECT_EQ(console.exitCode, EXIT_DONE);
  EXPECT_EQ(console.written, "{7}3 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                             "- 1 sequence:   {12}[red]{7}=missing\r\n" +
                                 shown + "img{15}1..2{12}[3]{15}4{7}.jpg{14}  (1/4 missing)\r\n"
                                 "{7}\r\n{7}");

  // The first line stands before any span. After it, each colour change closes the open span
  // before opening the next, and the end of the report closes the last one, so the spans balance.
  const ToolRun html = runOn("-h " + folder.path().string());
  EXPECT_EQ(html.exitCode, EXIT_DONE);
  EXPECT_EQ(html.written,
            "{7}3 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
            "<br><span style='color:black'>\r\n"
            "- 1 sequence:   </span><span style='color:red'>[red]</span><span "
            "style='color:black'>=missing<br>\r\n" +
                shown +
                "img</span><span style='color:black;font-weight:bold'>1..2</span><span "
                "style='color:red'>[3]</span><span style='color:black;font-weight:bold'>4</span>"
                "<span style='color:black'>.jpg</span><span style='color:orange'>  (1/4 "
                "missing)<br>\r\n</span><span style='color:black'>\r\n</span>");

  // A key press stops the report: no depth is written, and no closing span follows.
  const ToolRun stopped = runOn("-h " + folder.path().string(), 1);
  // A report stopped by a key still counts as done, unlike an answer to --missing, which ends with
  // EXIT_STOPPED.
  EXPECT_EQ(stopped.exitCode, EXIT_DONE);
  EXPECT_EQ(stopped.written, "{7}3 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                             "<br><span style='color:black'>\r\n{7}^C\r\n");
}

// The pattern wants two characters between "mypic" and the underscore, so mypic2_c.jpg is left
// out, as is other04_a.jpg for its start. The remaining names differ after the number but still
// form one sequence, shown here with the ending of number 3.
TEST(RunTool, ListsMatchingFilesOnly) {
  TempFolder folder;
  folder.addFiles({"mypic01_a.jpg", "mypic03_b.jpg", "mypic2_c.jpg", "other04_a.jpg"});
  const std::string pattern = folder.withSeparator() + "mypic??_*.jpg";
  const ToolRun run = runOn(pattern);
  EXPECT_EQ(run.exitCode, EXIT_DONE);
  EXPECT_EQ(run.written, "{7}2 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                         "- 1 sequence:   {12}[red]{7}=missing\r\n" +
                             folder.withSeparator() +
                             "mypic{15}1{12}[2]{15}3{7}_b.jpg{14}  (1/3 missing)\r\n{7}\r\n{7}");
}

// The img files 1, 3 and 5 miss 2 and 4 while the cap files are complete, so one folder serves
// both outcomes of a check.
TEST(RunTool, AnswersOnStandardOutputAloneOnBothHosts) {
  TempFolder folder;
  folder.addFiles({"img1.jpg", "img3.jpg", "img5.jpg", "cap1.png", "cap2.png"});
  const std::string path = folder.path().string();
  const std::string base = folder.withSeparator();
  const std::string program(nativeHost().programName);

  const ToolRun missing = runOn("--missing " + path);
  EXPECT_EQ(missing.exitCode, EXIT_DONE);
  EXPECT_EQ(missing.written, base + "img2.jpg\r\n" + base + "img4.jpg\r\n");
  EXPECT_EQ(missing.messages, "");
  // ToolRun doesn't carry this value, so it has to be read from the recording before the next run
  // resets it.
  EXPECT_EQ(recording().colourChoice, ColourChoice::never);

  const ToolRun checked = runOn("--check --json " + path);
  EXPECT_EQ(checked.exitCode, EXIT_GAPS);
  EXPECT_EQ(recording().outputForm, OutputForm::utf8);
  EXPECT_NE(checked.written.find("\"gaps\":[[\"2\",\"2\"],[\"4\",\"4\"]]"), std::string::npos)
      << checked.written;
  EXPECT_EQ(runOn("--check -a " + path).exitCode, EXIT_GAPS);
  EXPECT_EQ(runOn("--check " + base + "cap*").exitCode, EXIT_DONE);

  // Messages go to standard error on Windows too: standard output holds the answer alone.
  const ToolRun none = runOn("--missing " + base + "none");
  EXPECT_EQ(none.exitCode, EXIT_NOTHING_TO_REPORT);
  EXPECT_EQ(none.written, "");
  EXPECT_EQ(none.messages, program + ": Error: folder \"" + base + "none" +
                               nativeHost().separator + "\" doesn't exist\r\n");

  // A key stops the answer after the name it was pressed at (the first poll follows the cap
  // series, the second the first name); its "^C" goes to standard error. The answer is not
  // complete: the exit code says so, or with --check that a gap was seen.
  const ToolRun stopped = runOn("--missing " + path, 2);
  EXPECT_EQ(stopped.exitCode, EXIT_STOPPED);
  EXPECT_EQ(stopped.written, base + "img2.jpg\r\n");
  EXPECT_EQ(stopped.messages, "^C\r\n");
  // At the second poll the gap at img2 is already known and outranks the stop. At the first, only
  // the complete cap series has been read, so the check may claim neither gaps nor success.
  EXPECT_EQ(runOn("--check --missing " + path, 2).exitCode, EXIT_GAPS);
  EXPECT_EQ(runOn("--check --missing " + path, 1).exitCode, EXIT_STOPPED);
}

// A closed output brings no message, but the exit code tells what was still owed. A plain report
// may end early as done, a cut answer to --missing or --json is stopped, and a check reports gaps
// only if it has met one before the end.
TEST(RunTool, NeverEndsAnAnswerOrACheckCutShortAsComplete) {
  TempFolder folder;
  folder.addFiles({"gap/img1.jpg", "gap/img3.jpg", "full/x1.png", "full/x2.png"});
  const std::string gap = (folder.path() / "gap").string();
  const std::string full = (folder.path() / "full").string();
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  // The reader goes away after the first byte.
  const Case cases[] = {
      // The plain report was written as far as it was wanted.
      {{gap}, EXIT_DONE},
      {{"-a", full}, EXIT_DONE},
      {{"--missing", gap}, EXIT_STOPPED},
      {{"--json", full}, EXIT_STOPPED},
      {{"--check", "--missing", gap}, EXIT_GAPS},
      {{"--check", gap}, EXIT_GAPS},
      {{"--check", full}, EXIT_STOPPED},
      // The second folder, which misses a number, was never read.
      {{"--check", "--json", full, gap}, EXIT_STOPPED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
    resetRecording();
    recording().faultAfterBytes = 1;
    recording().fault = {OutputFault::Kind::closed, ""};
    // The tool takes pointers to writable characters, so the constant case is copied first. The
    // pointers lead into these strings, which must stay in place until runTool returns.
    std::vector<std::string> arguments = c.arguments;
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    EXPECT_EQ(runTool(std::span<char* const>(pointers), nativeHost()), c.exitCode);
    EXPECT_EQ(recording().messages.bytes, "");
  }
}
