// The real binary on real folders, standard output redirected.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_binary.h"
#include "support/temp_folder.h"

TEST(Binary, WritesTheUsageWithoutAnArgument) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"  "}}) {
    const BinaryRun run = runBinary(arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output,
              "Usage:\r\n"
              "         gapwarden [-a] [-h] \"/path/to/folder[/mypic??_*.jpg]\"\r\n"
              "Options:\r\n"
              "         -a sums-up all sequences even complete ones (no missing elements)\r\n"
              "\r\n"
              "         -h forces html output of the colors. In this mode, use the\r\n"
              "         command as is: \"gapwarden -h /my/path > listing.htm\"\r\n");
    EXPECT_EQ(run.errors, "");
  }
}

TEST(Binary, EndsWithExitCodeTwoWhenThereIsNothingToReport) {
  TempFolder folder;
  folder.addFiles({"readme.txt", "sub/page1.jpg", ".hidden2.jpg"});
  folder.addFolder("empty");
  folder.addFile("my.folder/page4.jpg");
  folder.addFolder("locked");
  folder.addFile("locked/page3.jpg");
  std::filesystem::permissions(folder.path() / "locked", std::filesystem::perms::none);
  const std::string base = folder.withSeparator();
  struct Case {
    std::string argument;
    std::string output;
  };
  const Case cases[] = {
      {base + "missing", "Error: folder \"" + base + "missing/\" doesn't exist\r\n"},
      {base + "readme.txt/", "Error: folder \"" + base + "readme.txt/\" doesn't exist\r\n"},
      {base + "*.jpg", "No files found in \"" + base + "\"\r\n"},
      {base + "empty", "No files found in \"" + base + "empty/\"\r\n"},
      {base + "locked", "No files found in \"" + base + "locked/\"\r\n"},
      {base + "my.folder", "No files found in \"" + base + "\"\r\n"},  // a pattern: no such file
      {folder.path().string(), "Files do not belong to any sequence\r\n"},
      {"*.jpg", "Error: folder \"*.jpg/\" doesn't exist\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const BinaryRun run = runBinary({c.argument}, true);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, c.output);
  }
}

TEST(Binary, WritesTheReportWithoutColourBytes) {
  TempFolder folder;
  folder.addFiles({"img1.jpg", "img2.jpg", "img3.jpg", "img5.jpg", "img6.jpg", "img9.jpg",
                   "img10.jpg", "img11.jpg", "cap2.png", "cap3.png", "readme.txt"});
  const std::string base = folder.withSeparator();
  const std::string header = "10 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
                             "- 2 sequences:   [red]=missing\r\n";
  const std::string imgLine = base + "img01..03[04]05..06[07-08]09..11.jpg  (3/11 missing)\r\n";

  const BinaryRun plain = runBinary({folder.path().string()});
  EXPECT_EQ(plain.exitCode, 0);
  EXPECT_EQ(plain.output, header + imgLine + "\r\n");

  const BinaryRun all = runBinary({"-a", folder.path().string()});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(all.output, header + base + "cap02..03.png  (2 elements)\r\n" + imgLine + "\r\n");

  const std::string b = "</span><span style='color:black;font-weight:bold'>";
  const std::string k = "</span><span style='color:black'>";
  const std::string r = "</span><span style='color:red'>";
  const BinaryRun html = runBinary({"-a", "-h", folder.path().string()});
  EXPECT_EQ(html.exitCode, 0);
  EXPECT_EQ(html.output,
            "10 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n<br><span style='color:black'>\r\n"
            "- 2 sequences:   " + r + "[red]" + k + "=missing<br>\r\n" +
            base + "cap" + b + "02..03" + k + ".png</span><span style='color:green'>  (2 "
            "elements)<br>\r\n" +
            k + base + "img" + b + "01..03" + r + "[04]" + b + "05..06" + r + "[07-08]" + b +
            "09..11" + k + ".jpg</span><span style='color:orange'>  (3/11 missing)<br>\r\n" + k +
            "\r\n</span>");
  EXPECT_EQ(html.errors, "");
}
