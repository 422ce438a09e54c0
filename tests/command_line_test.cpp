#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app/run_tool.h"
#include "support/recording_console.h"

namespace {

// Windows paths in the cases; for POSIX every backslash becomes "/" and "*.*" becomes "*".
std::string forPosix(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  const std::size_t everyFile = text.find("/*.*");
  if (everyFile != std::string::npos && everyFile + 4 == text.size()) text.erase(everyFile + 2);
  return text;
}

}  // namespace

TEST(ReadArguments, BuildsTheSearchPathOnBothHosts) {
  struct Case {
    const char* argument;
    const char* searchPath;
    const char* folderPart;
    bool html;
    bool listAll;
  };
  const Case cases[] = {
      {"C:\\pics", "C:\\pics\\*.*", "C:\\pics\\", false, false},
      {"C:\\pics\\", "C:\\pics\\*.*", "C:\\pics\\", false, false},
      {"\"C:\\pics\"", "C:\\pics\\*.*", "C:\\pics\\", false, false},
      {"\"C:\\pics\\\\\" ", "C:\\pics\\*.*", "C:\\pics\\", false, false},
      {"C:\\", "C:\\*.*", "C:\\", false, false},
      {"C:", "C:\\*.*", "C:\\", false, false},
      {"C:\\pics\\img??_*.jpg", "C:\\pics\\img??_*.jpg", "C:\\pics\\", false, false},
      {"pics", "pics\\*.*", "pics\\", false, false},
      {"*.jpg", "*.jpg\\*.*", "*.jpg\\", false, false},
      {"C:\\my.folder", "C:\\my.folder", "C:\\", false, false},
      {"C:\\my.folder\\", "C:\\my.folder\\*.*", "C:\\my.folder\\", false, false},
      {"-h -a C:\\x", "C:\\x\\*.*", "C:\\x\\", true, true},
      {"-a -h C:\\x", "C:\\x\\*.*", "C:\\x\\", true, true},
      {"-h  -a C:\\x", "-a C:\\x\\*.*", "-a C:\\x\\", true, false},
      {"-a -a -h C:\\x", "-h C:\\x\\*.*", "-h C:\\x\\", false, true},
      {"-h -a -h -a C:\\x", "C:\\x\\*.*", "C:\\x\\", true, true},
      {"-H C:\\x", "-H C:\\x\\*.*", "-H C:\\x\\", false, false},
      {"C:\\x -a", "C:\\x -a\\*.*", "C:\\x -a\\", false, false},
      {"-h \t\"C:\\x\"\r\n", "C:\\x\\*.*", "C:\\x\\", true, false},
      {"\"\"", "\\*.*", "\\", false, false},
      {"\t", "\\*.*", "\\", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const Invocation windows = readArguments(c.argument, windowsHost);
    EXPECT_EQ(windows.searchPath, c.searchPath);
    EXPECT_EQ(windows.folderPart, c.folderPart);
    EXPECT_EQ(windows.options.htmlOutput, c.html);
    EXPECT_EQ(windows.options.listAll, c.listAll);

    const Invocation posix = readArguments(forPosix(c.argument), posixHost);
    EXPECT_EQ(posix.searchPath, forPosix(c.searchPath));
    EXPECT_EQ(posix.folderPart, forPosix(c.folderPart));
    EXPECT_EQ(posix.options.htmlOutput, c.html);
    EXPECT_EQ(posix.options.listAll, c.listAll);
  }
}

TEST(CommandTail, FollowsTheWindowsRules) {
  struct Case {
    const char16_t* line;
    const char16_t* tail;
  };
  const Case cases[] = {
      {u"Gapwarden.exe C:\\pics", u"C:\\pics"},
      {u"Gapwarden.exe    -h  x ", u"-h  x "},
      {u"\"C:\\Program Files\\Gapwarden.exe\"  x", u"x"},
      {u"\"C:\\tools\\Gapwarden.exe\"-h x", u"-h x"},
      {u"   x y", u"x y"},
      {u"Gapwarden.exe\tx", u"\tx"},
      {u"Gapwarden.exe", u""},
      {u"Gapwarden.exe    ", u""},
      {u"\"Gapwarden.exe x", u""},
      {u"Gapwarden.exe \"\" \\\"", u"\"\" \\\""},
  };
  for (const Case& c : cases) {
    const std::u16string_view expected = c.tail;
    EXPECT_TRUE(commandTail(c.line) == expected)
        << std::string(std::u16string_view(c.line).begin(), std::u16string_view(c.line).end());
  }
  EXPECT_TRUE(trimSpaces(std::u16string_view(u"  a b  ")) == std::u16string_view(u"a b"));
  EXPECT_TRUE(trimSpaces(std::u16string_view(u"   ")).empty());
}

TEST(CommandTail, JoinsPosixArguments) {
  const char* const argv[] = {"gapwarden", "-a", "-h", "/my pics"};
  EXPECT_EQ(joinArguments(4, argv), "-a -h /my pics");
  EXPECT_EQ(joinArguments(1, argv), "");
  EXPECT_EQ(trimSpaces(std::string_view("  /x  ")), "/x");
}

TEST(Usage, IsWrittenInItsColours) {
  const std::string windowsUsage =
      "{7}Usage:\r\n"
      "{15}         Gapwarden [-a] [-h] \"C:\\path\\to\\folder[\\mypic??_*.jpg]\"\r\n"
      "{7}Options:\r\n"
      "         {15}-a{7} sums-up {15}a{7}ll sequences even complete ones (no missing elements)\r\n"
      "\r\n"
      "         {15}-h{7} forces {15}h{7}tml output of the colors. In this mode, use the\r\n"
      "         command as is: \"Gapwarden -h D:\\my\\path{15} > listing.htm{7}\"\r\n";
  const std::string posixUsage =
      "{7}Usage:\r\n"
      "{15}         gapwarden [-a] [-h] \"/path/to/folder[/mypic??_*.jpg]\"\r\n"
      "{7}Options:\r\n"
      "         {15}-a{7} sums-up {15}a{7}ll sequences even complete ones (no missing elements)\r\n"
      "\r\n"
      "         {15}-h{7} forces {15}h{7}tml output of the colors. In this mode, use the\r\n"
      "         command as is: \"gapwarden -h /my/path{15} > listing.htm{7}\"\r\n";

  struct Case {
    const HostStyle& host;
    const std::string& usage;
  };
  for (const Case& c : {Case{windowsHost, windowsUsage}, Case{posixHost, posixUsage}}) {
    SCOPED_TRACE(c.usage);
    resetRecording();
    EXPECT_EQ(runTool("", c.host), EXIT_USAGE);
    EXPECT_EQ(recordedWithColours(), c.usage);
  }
}
