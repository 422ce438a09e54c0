#include "app/run_tool.h"

#include <gtest/gtest.h>

#include "support/native_host.h"
#include "support/recording_console.h"
#include "support/temp_folder.h"

namespace {

struct ToolRun {
  int exitCode;
  std::string written;
};

ToolRun runOn(const std::string& argument, std::size_t keyAtPoll = 0) {
  resetRecording();
  recording().keyAtPoll = keyAtPoll;
  const int exitCode = runTool(argument, nativeHost());
  return {exitCode, recordedWithColours()};
}

}  // namespace

TEST(RunTool, EndsWithAMessageWhenThereIsNothingToReport) {
  TempFolder folder;
  folder.addFiles({"readme.txt", "notes.txt", "sub/page1.jpg"});
  TempFolder empty;
  const std::string missing = folder.withSeparator() + "missing";
  const std::string file = folder.withSeparator() + "readme.txt";
  struct Case {
    std::string argument;
    std::string written;
  };
  const Case cases[] = {
      {missing, "{7}Error: folder \"" + missing + nativeHost().separator + "\" doesn't exist\r\n"},
      {file + nativeHost().separator,
       "{7}Error: folder \"" + file + nativeHost().separator + "\" doesn't exist\r\n"},
      {"-h " + missing + "&<x>",
       "{7}Error: folder \"" + missing + "&amp;&lt;x&gt;" + nativeHost().separator +
           "\" doesn't exist\r\n"},
      {empty.path().string(), "{7}No files found in \"" + empty.withSeparator() + "\"\r\n"},
      {folder.path().string(), "{7}Files do not belong to any sequence\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const ToolRun run = runOn(c.argument);
    EXPECT_EQ(run.exitCode, EXIT_NOTHING_TO_REPORT);
    EXPECT_EQ(run.written, c.written);
  }
}

TEST(RunTool, ReportsAFolderFromEndToEnd) {
  TempFolder folder;
  folder.addFiles({"img1.jpg", "img2.jpg", "img4.jpg", "notes.txt"});
  const std::string shown = folder.withSeparator();

  const ToolRun console = runOn(folder.path().string());
  EXPECT_EQ(console.exitCode, EXIT_DONE);
  EXPECT_EQ(console.written, "{7}3 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                             "- 1 sequence:   {12}[red]{7}=missing\r\n" +
                                 shown + "img{15}1..2{12}[3]{15}4{7}.jpg{14}  (1/4 missing)\r\n"
                                 "{7}\r\n{7}");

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
  EXPECT_EQ(stopped.exitCode, EXIT_DONE);
  EXPECT_EQ(stopped.written, "{7}3 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                             "<br><span style='color:black'>\r\n{7}^C\r\n");
}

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
