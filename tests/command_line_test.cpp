/*
 * Checks how a command line becomes a request, in two grammars: separate arguments for POSIX and
 * one string, the command tail, for Windows. Each test walks a table of rows, reads a row's text
 * with one or both readers and compares the fields of the result with the row's columns. Where
 * both grammars share a row, the Windows tail is either written out beside the arguments or made
 * by joining them with spaces. Rows that expect a refusal mostly compare just the action and the
 * error text, so their other columns often have no effect. Only the last test runs the tool
 * itself, and it reads the output back from a recording console.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "app/run_tool.h"
#include "support/recording_console.h"

namespace {

// Windows paths in the cases; for POSIX every backslash becomes "/" and "*.*" becomes "*".
std::string forPosix(std::string text) {
  // The separators go first, because the search below looks for the pattern with a forward slash.
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  const std::size_t everyFile = text.find("/*.*");
  if (everyFile != std::string::npos && everyFile + 4 == text.size()) text.erase(everyFile + 2);
  return text;
}

}  // namespace

// One table serves both hosts: the Windows columns are used as written, and forPosix turns the
// same row into its POSIX form. A new row must therefore make sense after that rewriting too.
TEST(ReadArguments, BuildsTheSearchPathOnBothHosts) {
  struct Case {
    const char* argument;
    // The folder with the file pattern to look for; a plain folder gets "*.*" appended.
    const char* searchPath;
    // The search path up to and including its last separator.
    const char* folderPart;
    bool html;
    bool listAll;
  };
  // The rows pin down edge cases. A dot in the last part after a separator makes it a file
  // pattern, so "C:\\my.folder" is kept as it is and its folder is "C:\\", while a closing
  // backslash makes it a folder again. "*.jpg" has no separator and is taken as a folder. The
  // option scan is strict: a second space before "-a", or "-h" after a repeated "-a", leaves the
  // rest as path text.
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
    // The rows share the same EXPECT lines, so a failure names its row only through this trace.
    SCOPED_TRACE(c.argument);
    const Invocation windows = readArguments(c.argument, windowsHost);
    EXPECT_EQ(windows.searchPath, c.searchPath);
    EXPECT_EQ(windows.folderPart, c.folderPart);
    EXPECT_EQ(windows.options.htmlOutput, c.html);
    EXPECT_EQ(windows.options.listAll, c.listAll);

    // The flags are compared with the same columns as above, since the rewriting touches
    // separators and patterns but no option letters.
    const Invocation posix = readArguments(forPosix(c.argument), posixHost);
    EXPECT_EQ(posix.searchPath, forPosix(c.searchPath));
    EXPECT_EQ(posix.folderPart, forPosix(c.folderPart));
    EXPECT_EQ(posix.options.htmlOutput, c.html);
    EXPECT_EQ(posix.options.listAll, c.listAll);
  }
}

// The tail is what follows the program name. A quoted name ends at its closing quote, even with
// text right behind it, and an unclosed quote swallows the whole line. Spaces after the name are
// dropped but a tab is kept, and a line that starts with spaces has an empty name, so "   x y"
// gives "x y".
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
    // The views are compared inside EXPECT_TRUE, so the line is added to the message by hand.
    // Copying it unit by unit into a std::string loses nothing as long as the rows stay ASCII.
    EXPECT_TRUE(commandTail(c.line) == expected)
        << std::string(std::u16string_view(c.line).begin(), std::u16string_view(c.line).end());
  }
  // Spaces go from both ends and the inner one stays; text of nothing but spaces must come out
  // empty.
  EXPECT_TRUE(trimSpaces(std::u16string_view(u"  a b  ")) == std::u16string_view(u"a b"));
  EXPECT_TRUE(trimSpaces(std::u16string_view(u"   ")).empty());
}

// The flags and colours are compared on refused rows as well, so the table also fixes what was
// read before the refusal. "-az" has taken "-a" when it meets "-z", hence listAll is true there,
// and "--color=never --color=always" still holds never. Repeating the same colour is accepted.
TEST(ReadArgumentList, ReadsPosixOptionsAndPaths) {
  struct Case {
    std::vector<std::string> arguments;
    Request::Action action;
    std::vector<std::string> paths;
    bool html;
    bool listAll;
    ColourChoice colours;
    const char* error;  // the start of the refusal
  };
  using A = Request::Action;
  constexpr ColourChoice automatic = ColourChoice::automatic;
  // Help wins over version, whichever comes with it, and over paths. With no path the action is
  // usage, and the options read so far are kept, as the row with a lone "-a" shows.
  const Case cases[] = {
      {{"-a", "-h", "/x"}, A::report, {"/x"}, true, true, automatic, ""},
      {{"-ah", "/x", "/y"}, A::report, {"/x", "/y"}, true, true, automatic, ""},
      {{"-ha", "--", "-x"}, A::report, {"-x"}, true, true, automatic, ""},
      {{"--all", "--html", "/x"}, A::report, {"/x"}, true, true, automatic, ""},
      // Options stand anywhere before "--", between paths too; "--" ends them, and a lone
      // "-" is a path.
      {{"/x", "-a"}, A::report, {"/x"}, false, true, automatic, ""},
      {{"/x", "--html", "/y", "-a", "/z"}, A::report, {"/x", "/y", "/z"}, true, true, automatic,
       ""},
      {{"/x", "--color", "never", "/y"}, A::report, {"/x", "/y"}, false, false,
       ColourChoice::never, ""},
      {{"/x", "--", "-a", "--html"}, A::report, {"/x", "-a", "--html"}, false, false, automatic,
       ""},
      {{"-", "-a"}, A::report, {"-"}, false, true, automatic, ""},
      {{"/x", "-z"}, A::refuse, {}, false, false, automatic, "unknown option \"-z\""},
      {{"/x", "--help"}, A::help, {}, false, false, automatic, ""},
      {{"--color=never", "/x"}, A::report, {"/x"}, false, false, ColourChoice::never, ""},
      {{"--color", "always", "/x"}, A::report, {"/x"}, false, false, ColourChoice::always, ""},
      {{"--color=always", "--color=always", "/x"}, A::report, {"/x"}, false, false,
       ColourChoice::always, ""},
      {{}, A::usage, {}, false, false, automatic, ""},
      {{"-a"}, A::usage, {}, false, true, automatic, ""},
      {{"--help", "/x"}, A::help, {}, false, false, automatic, ""},
      {{"-V"}, A::version, {}, false, false, automatic, ""},
      {{"--version", "--help"}, A::help, {}, false, false, automatic, ""},
      {{"--frob", "/x"}, A::refuse, {}, false, false, automatic, "unknown option \"--frob\""},
      {{"--frob=1"}, A::refuse, {}, false, false, automatic, "unknown option \"--frob\""},
      {{"-az", "/x"}, A::refuse, {}, false, true, automatic, "unknown option \"-z\""},
      {{"--all=yes", "/x"}, A::refuse, {}, false, false, automatic, "--all takes no value"},
      {{"--color"}, A::refuse, {}, false, false, automatic, "--color needs a value"},
      {{"--color=blue", "/x"}, A::refuse, {}, false, false, automatic, "--color takes auto"},
      {{"--color=never", "--color=always", "/x"}, A::refuse, {}, false, false,
       ColourChoice::never, "--color is given twice"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // Joined only for the trace; the reader gets the arguments as separate strings.
    for (const std::string& argument : c.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    const Request request = readArgumentList(c.arguments);
    EXPECT_EQ(request.action, c.action);
    // Paths count only for a request that reports, so the other rows leave that column empty.
    if (c.action == A::report) {
      EXPECT_EQ(request.paths, c.paths);
    }
    EXPECT_EQ(request.options.htmlOutput, c.html);
    EXPECT_EQ(request.options.listAll, c.listAll);
    EXPECT_EQ(request.colours, c.colours);
    // Only the start is compared, which leaves the end of a message free to change. An empty
    // column matches any text, so for those rows the action is what tells them from a refusal.
    EXPECT_TRUE(request.error.starts_with(c.error)) << request.error;
  }
}

// Long options may stand before, between or after the single-letter ones. They are matched as
// whole words: "--all-of-it" isn't "--all" with a rest. What remains after the options is one
// path, spaces included, so "--frob C:\\x" is a single path here, whereas the POSIX reader refuses
// "--frob".
TEST(ReadCommandTail, TakesLongOptionsAroundTheOptionScan) {
  struct Case {
    const char* tail;
    Request::Action action;
    // One string is enough, because a tail that reports gives exactly one path.
    const char* path;
    bool html;
    bool listAll;
    ColourChoice colours;
  };
  using A = Request::Action;
  constexpr ColourChoice automatic = ColourChoice::automatic;
  constexpr ColourChoice never = ColourChoice::never;
  const Case cases[] = {
      {"--color=never -a C:\\x", A::report, "C:\\x", false, true, never},
      {"-a --color never -h C:\\x", A::report, "C:\\x", true, true, never},
      {"-h   --all  \"C:\\my pics\"", A::report, "C:\\my pics", true, true, automatic},
      {"--color \"never\" C:\\x", A::report, "C:\\x", false, false, never},
      // Unknown long options are text of the path, as any text the scan doesn't take.
      {"--frob C:\\x", A::report, "--frob C:\\x", false, false, automatic},
      {"--all-of-it C:\\x", A::report, "--all-of-it C:\\x", false, false, automatic},
      {"--help", A::help, "", false, false, automatic},
      {"--version C:\\x", A::version, "", false, false, automatic},
      {"--all", A::usage, "", false, true, automatic},
      {"--color=blue C:\\x", A::refuse, "", false, false, automatic},
      {"--color", A::refuse, "", false, false, automatic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const Request request = readCommandTail(c.tail, windowsHost);
    EXPECT_EQ(request.action, c.action);
    if (c.action == A::report) {
      // ASSERT rather than EXPECT, because calling front() on an empty vector below would be
      // undefined behaviour. It ends the whole test, so later rows aren't read after such a
      // failure.
      ASSERT_EQ(request.paths.size(), 1u);
      EXPECT_EQ(request.paths.front(), c.path);
    }
    EXPECT_EQ(request.options.htmlOutput, c.html);
    EXPECT_EQ(request.options.listAll, c.listAll);
    EXPECT_EQ(request.colours, c.colours);
  }
  EXPECT_EQ(trimSpaces(std::string_view("  /x  ")), "/x");
}

// Each short option needs its own word in a tail, although "-j8" may carry its number. "-rq" is
// therefore a path here, while the POSIX reader splits "-rL" into two options.
TEST(ReadCommandTail, TakesTheShortOptionsItsHelpListsOneAtATime) {
  struct Case {
    const char* tail;
    Request::Action action;
    const char* path;
    bool recursive;
    // 0 stands for no thread count given; a real count starts at 1.
    unsigned threads;
    bool quiet;
    bool listAll;
  };
  using A = Request::Action;
  const Case cases[] = {
      {"-r C:\\shots", A::report, "C:\\shots", true, 0, false, false},
      {"-r -j 4 -q -a C:\\shots", A::report, "C:\\shots", true, 4, true, true},
      {"-a -r -j8 \"C:\\my shots\"", A::report, "C:\\my shots", true, 8, false, true},
      {"-L -r C:\\x", A::report, "C:\\x", true, 0, false, false},
      {"-V", A::version, "", false, 0, false, false},
      {"-q -V", A::version, "", false, 0, true, false},
      // Combined or run into a word, they are text of the path, as an unknown option is.
      {"-rq C:\\x", A::report, "-rq C:\\x", false, 0, false, false},
      {"-rendered", A::report, "-rendered", false, 0, false, false},
      {"-z C:\\x", A::report, "-z C:\\x", false, 0, false, false},
      {"-r", A::usage, "", true, 0, false, false},
      {"-j", A::refuse, "", false, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    const Request request = readCommandTail(c.tail, windowsHost);
    EXPECT_EQ(request.action, c.action) << request.error;
    // The option columns are compared for reports only. On usage, version and refusal rows they
    // describe the input and aren't checked.
    if (c.action == A::report) {
      ASSERT_EQ(request.paths.size(), 1u);
      EXPECT_EQ(request.paths.front(), c.path);
      EXPECT_EQ(request.tree.recursive, c.recursive);
      EXPECT_EQ(request.tree.threads, c.threads);
      EXPECT_EQ(request.quiet, c.quiet);
      EXPECT_EQ(request.options.listAll, c.listAll);
    }
  }
  // The table has no column for followed links, so "-L" is checked here, apart from the row above
  // that only shows it is accepted.
  EXPECT_TRUE(readCommandTail("-L -r C:\\x", windowsHost).tree.followLinks);
  // "-0" is still read as an option after the file name, so the value of --from ends at the space
  // and doesn't take the rest of the tail.
  EXPECT_TRUE(readCommandTail("--from list.txt -0", windowsHost).list.nullSeparated);
}

// Each row gives the same request twice, as arguments and as a tail, and both must meet the same
// columns. This keeps the two readers in step, including the wording with which they refuse.
TEST(CommandLine, ReadsTheOptionsOfAListInBothGrammars) {
  struct Case {
    std::vector<std::string> arguments;  // POSIX arguments
    // A null pointer means that the row is read by the POSIX reader alone.
    const char* tail;                    // the same as a Windows command tail, or nullptr
    Request::Action action;
    const char* file;
    bool nullSeparated;
    ListFormat format;
    const char* pattern;
    const char* error;  // the start of the refusal
  };
  using A = Request::Action;
  const Case cases[] = {
      {{"--from", "-"}, "--from -", A::report, "-", false, ListFormat::plain, "", ""},
      {{"--from=list.txt", "-0", "-a"}, "--from list.txt --null -a ", A::report, "list.txt", true,
       ListFormat::plain, "", ""},
      {{"--from-format", "s3ls", "--from", "-"}, "--from-format=s3ls --from -", A::report, "-",
       false, ListFormat::s3ls, "", ""},
      {{"--from", "-", "--from-format=url", "--match", "*.exr"},
       "--from - --from-format url --match *.exr", A::report, "-", false, ListFormat::url, "*.exr",
       ""},
      // A path comes from the list only, and the options of a list go with --from.
      {{"--from", "-", "/x"}, "--from - C:\\x", A::refuse, "", false, ListFormat::plain, "",
       "--from checks the paths of the list"},
      {{"-0", "/x"}, "--null C:\\x", A::refuse, "", true, ListFormat::plain, "",
       "--null needs --from"},
      {{"--match=*.exr", "/x"}, "--match *.exr C:\\x", A::refuse, "", false, ListFormat::plain,
       "*.exr", "--match needs --from"},
      {{"--from-format", "plain"}, "--from-format plain", A::refuse, "", false, ListFormat::plain,
       "", "--from-format needs --from"},
      {{"--from", "-", "--from-format=csv"}, "--from - --from-format csv", A::refuse, "-", false,
       ListFormat::plain, "", "--from-format takes plain, s3ls, url or s3inventory, not \"csv\""},
      {{"--from="}, nullptr, A::refuse, "", false, ListFormat::plain, "", "--from needs a file"},
      {{"--from", "-", "--match="}, nullptr, A::refuse, "-", false, ListFormat::plain, "",
       "--match needs a pattern"},
      {{"--from", "-", "--match", "renders/*.exr"}, "--from - --match renders\\*.exr", A::refuse,
       "-", false, ListFormat::plain, "", "--match takes a pattern for the names"},
      // The answers go with a list, but for the sizes of --empty-missing, which only an S3
      // Inventory report gives.
      {{"--from", "-", "--missing", "--expect", "1-9"}, "--from - --missing --expect 1-9",
       A::report, "-", false, ListFormat::plain, "", ""},
      {{"--from", "-", "--json", "--empty-missing"}, "--from - --json --empty-missing", A::refuse,
       "-", false, ListFormat::plain, "", "--empty-missing asks the files for their sizes"},
      {{"--from", "-", "--from-format=s3inventory", "--missing", "--empty-missing"},
       "--from - --from-format s3inventory --missing --empty-missing", A::report, "-", false,
       ListFormat::s3inventory, "", ""},
      // A list's folders are reported as a tree's with -r, but none is walked.
      {{"--from", "-", "-r"}, "--from - --recursive", A::report, "-", false, ListFormat::plain, "",
       ""},
      {{"--from", "-", "-r", "-L"}, "--from - --recursive --follow", A::refuse, "-", false,
       ListFormat::plain, "", "--follow walks the file system"},
      {{"--from", "-", "-r", "-j", "4"}, "--from - --recursive --jobs 4", A::refuse, "-", false,
       ListFormat::plain, "", "--jobs walks the file system"},
  };
  // Shared by both readers so that neither is held to less than the other.
  const auto check = [](const Request& request, const Case& c) {
    EXPECT_EQ(request.action, c.action);
    EXPECT_TRUE(request.error.starts_with(c.error)) << request.error;
    // Leaves the lambda only, so the loop still goes on to the Windows tail. A refused row is
    // judged by its action and error; its file, format and pattern aren't compared.
    if (c.action != A::report) return;
    // The paths come from the list while it is read later, so the request itself must carry none.
    EXPECT_TRUE(request.paths.empty());
    EXPECT_TRUE(request.list.given);
    EXPECT_EQ(request.list.file, c.file);
    EXPECT_EQ(request.list.nullSeparated, c.nullSeparated);
    EXPECT_EQ(request.list.format, c.format);
    EXPECT_EQ(request.list.pattern, c.pattern);
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    SCOPED_TRACE(shown);
    check(readArgumentList(c.arguments), c);
    if (c.tail != nullptr) check(readCommandTail(c.tail, windowsHost), c);
  }
  // A backslash is a byte of a POSIX name.
  EXPECT_EQ(readArgumentList({"--from", "-", "--match", "a\\*"}).action, A::report);
}

// Covers what the answers print, which options exclude each other, and how a frame list is parsed.
// A valid frame list is compared in its written-back form, which shows the normalising in one
// string.
TEST(CommandLine, ReadsTheAnswersOnBothGrammars) {
  using F = Answers::Form;
  struct Case {
    std::vector<std::string> arguments;  // POSIX; joined with spaces, the Windows tail
    F form;
    bool check;
    bool emptyMissing;
    const char* expect;  // the frame list as written back, "" for none
    const char* error;   // the start of the refusal
    // The default lets rows leave the step out; it comes last so that shorter initialisers still
    // fill the columns before it.
    std::int64_t step = 1;
  };
  // Frame lists come back sorted and shortened: "0001-1100" loses its zeros, "7-7" becomes "7",
  // and "1060-1100,1001-1050" is put in order. A last frame the step can't reach is pulled back:
  // in "1001-1100x2" the frames are 1001, 1003 and so on, 1001 + 49 * 2 = 1099 is the last, and
  // 1101 would be past the end.
  const Case cases[] = {
      {{"--missing", "C:\\x"}, F::missingNames, false, false, "", ""},
      {{"--json", "--check", "C:\\x"}, F::json, true, false, "", ""},
      {{"--check", "-a", "-h", "C:\\x"}, F::report, true, false, "", ""},
      {{"--json", "--expect", "0001-1100", "--empty-missing", "C:\\x"}, F::json, false, true,
       "1-1100", ""},
      {{"--expect=7-7", "--check", "C:\\x"}, F::report, true, false, "7", ""},
      {{"--frames", "--expect", "1060-1100,1001-1050", "C:\\x"}, F::frames, false, false,
       "1001-1050,1060-1100", ""},
      {{"--frames", "-a", "--expect", "1001-1100x2", "C:\\x"}, F::frames, false, false,
       "1001-1099x2", ""},
      {{"--check", "--step", "2", "C:\\x"}, F::report, true, false, "", "", 2},
      {{"--missing", "--missing", "C:\\x"}, F::missingNames, false, false, "", ""},
      {{"--missing", "--json", "C:\\x"}, F::missingNames, false, false, "", "--missing and --json"},
      {{"--frames", "--json", "C:\\x"}, F::frames, false, false, "", "--json and --frames can't"},
      {{"--json", "-h", "C:\\x"}, F::json, false, false, "", "--json replaces the report"},
      {{"--frames", "-h", "C:\\x"}, F::frames, false, false, "", "--frames replaces the report"},
      {{"-a", "--missing", "C:\\x"}, F::missingNames, false, false, "", "--missing replaces"},
      {{"--expect", "1-9", "C:\\x"}, F::report, false, false, "1-9", "--expect changes what"},
      {{"--step", "1", "C:\\x"}, F::report, false, false, "", "--step changes what"},
      {{"--empty-missing", "C:\\x"}, F::report, false, true, "", "--empty-missing changes"},
      {{"--missing", "--pattern-style", "at", "C:\\x"}, F::missingNames, false, false, "",
       "--pattern-style chooses"},
      {{"--frames", "--pattern-style", "dots", "C:\\x"}, F::frames, false, false, "",
       "--pattern-style takes hash, printf or at"},
      {{"--json", "--step", "2", "--expect", "1-9", "C:\\x"}, F::json, false, false, "",
       "--step goes without --expect"},
      {{"--json", "--step", "0", "C:\\x"}, F::json, false, false, "", "--step takes a number"},
      {{"--check", "--expect", "9-1", "C:\\x"}, F::report, true, false, "", "--expect 9-1: the first"},
      {{"--check", "--expect", "1-", "C:\\x"}, F::report, true, false, "", "--expect takes FIRST-LAST"},
      {{"--check", "--expect", "a-b", "C:\\x"}, F::report, true, false, "", "--expect takes"},
      {{"--check", "--expect", "1-2-3", "C:\\x"}, F::report, true, false, "", "--expect takes"},
      {{"--check", "--expect", "1-9x0", "C:\\x"}, F::report, true, false, "", "--expect 1-9x0: the step"},
      {{"--check", "--expect", "1-9,", "C:\\x"}, F::report, true, false, "",
       "--expect takes a frame list such as 1001-1050,1060-1100 or 1001-1099x2, not \"1-9,\": not a "
       "frame, a range or a range with a step: \"\""},
      {{"--check", "--expect", "1-9x", "C:\\x"}, F::report, true, false, "",
       "--expect takes a frame list"},
      {{"--check", "--expect", "1-9,5", "C:\\x"}, F::report, true, false, "",
       "--expect 1-9,5: 1-9 and 5 overlap"},
      {{"--check", "--expect", "1-5,9-1", "C:\\x"}, F::report, true, false, "",
       "--expect 1-5,9-1: in 9-1 the first number is larger"},
  };
  for (const Case& c : cases) {
    std::string tail;
    // Joining is lossless only because no argument in the table holds a space or a quote; such a
    // row would need its own tail. The path stays last, since the tail reader takes the rest of
    // the line as the path.
    for (const std::string& argument : c.arguments) tail += (tail.empty() ? "" : " ") + argument;
    SCOPED_TRACE(tail);
    // The braced list holds both requests for as long as the loop runs, so the reference stays
    // valid in the body.
    for (const Request& request : {readArgumentList(c.arguments), readCommandTail(tail, windowsHost)}) {
      const bool refused = *c.error != '\0';
      EXPECT_EQ(request.action, refused ? Request::Action::refuse : Request::Action::report);
      EXPECT_TRUE(request.error.starts_with(c.error)) << request.error;
      // The form, check and expect columns of refused rows are skipped from here on.
      if (refused) continue;
      EXPECT_EQ(request.paths, std::vector<std::string>{"C:\\x"});
      EXPECT_EQ(request.answers.form, c.form);
      EXPECT_EQ(request.answers.check, c.check);
      EXPECT_EQ(request.answers.emptyMissing, c.emptyMissing);
      // This is the step of --step. One written inside a frame list, as in "1001-1100x2", belongs
      // to its range and is compared through the text below.
      EXPECT_EQ(request.answers.expect.step, c.step);
      std::string frames;
      FrameListText text;
      for (const FrameRange& r : request.answers.expect.frames) text.add(r.first, r.last, r.step, frames);
      // Called after the last range has been added and before the comparison. With no ranges the
      // text must still be empty, which is what "" in the column stands for.
      text.finish(frames);
      EXPECT_EQ(frames, c.expect);
    }
  }
}

// A number without a unit is in seconds, so "0.2" is 200 ms; "2m" is 2 * 60,000 = 120,000 ms and
// "1.5h" is 1.5 * 3,600,000 = 5,400,000 ms. An interval of 0 is accepted, a timeout of 0 is
// refused, and so are days as a unit.
TEST(CommandLine, ReadsTheWatchsDurationsOnBothGrammars) {
  struct Case {
    std::vector<std::string> arguments;  // POSIX; joined with spaces, the Windows tail
    long long interval;                  // milliseconds; -1: not given
    long long timeout;                   // milliseconds; -1: not given
    const char* error;                   // the start of the refusal
  };
  const Case cases[] = {
      {{"--watch", "C:\\x"}, -1, -1, ""},
      {{"--watch", "--interval", "0.2", "--timeout", "90s", "C:\\x"}, 200, 90'000, ""},
      {{"--watch", "--interval=2m", "--timeout=1.5h", "C:\\x"}, 120'000, 5'400'000, ""},
      {{"--watch", "--interval", "0", "--timeout", "20m", "C:\\x"}, 0, 1'200'000, ""},
      {{"--watch", "--timeout", "0.0", "C:\\x"}, -1, -1, "--timeout takes a duration above 0"},
      {{"--watch", "--timeout", "1d", "C:\\x"}, -1, -1, "--timeout takes"},
      {{"--watch", "--timeout", "9999h", "C:\\x"}, -1, -1, "--timeout takes"},
      {{"--interval", "1", "C:\\x"}, -1, -1, "--interval works only with --watch"},
      {{"--watch", "--from", "-"}, -1, -1, "--watch follows folders as they change"},
  };
  for (const Case& c : cases) {
    std::string tail;
    for (const std::string& argument : c.arguments) tail += (tail.empty() ? "" : " ") + argument;
    SCOPED_TRACE(tail);
    for (const Request& request : {readArgumentList(c.arguments), readCommandTail(tail, windowsHost)}) {
      const bool refused = *c.error != '\0';
      EXPECT_EQ(request.action, refused ? Request::Action::refuse : Request::Action::report);
      EXPECT_TRUE(request.error.starts_with(c.error)) << request.error;
      if (refused) continue;
      EXPECT_TRUE(request.watch.given);
      // The interval is optional, and -1 stands in for an absent one because 0 is a value a user
      // can give.
      EXPECT_EQ(request.watch.interval ? request.watch.interval->count() : -1, c.interval);
      EXPECT_EQ(request.watch.timeout ? request.watch.timeout->count() : -1, c.timeout);
    }
  }
}

// Besides the values, this checks that options for a tree are refused without --recursive. The
// errors are compared whole here, not by their start, so a change of wording must be made in the
// table too.
TEST(ReadArgumentList, ReadsTheTreeOptionsOfBothGrammars) {
  struct Case {
    std::vector<std::string> arguments;  // POSIX arguments; their Windows tail is them joined
    bool windowsToo;  // long options only: the Windows tail takes them as well
    bool followLinks;
    // -1 means no limit was given. It can't be confused with an input, as "--max-depth -1" is
    // refused; 0 is a valid depth.
    int maxDepth;
    unsigned threads;
    const char* error;  // the refusal; empty when the request reports
  };
  // The rows sit on the limits: 1024 threads pass, 1025 and 0 don't. In "--max-depth -1" the word
  // after the option is taken as its value although it starts with a dash, and the refusal quotes
  // it. A plus sign and a number too large to hold are refused the same way.
  const Case cases[] = {
      {{"-r", "/x"}, false, false, -1, 0, ""},
      {{"--recursive", "/x"}, true, false, -1, 0, ""},
      {{"-rL", "-j8", "/x"}, false, true, -1, 8, ""},
      {{"-r", "-j", "1", "--max-depth", "0", "/x"}, false, false, 0, 1, ""},
      {{"--recursive", "--follow", "--max-depth=12", "--jobs=1024", "/x"}, true, true, 12, 1024,
       ""},
      {{"-r", "--max-depth", "-1", "/x"}, false, false, -1, 0,
       "--max-depth takes a number of levels from 0 up, not \"-1\""},
      {{"--recursive", "--max-depth=+3", "/x"}, true, false, -1, 0,
       "--max-depth takes a number of levels from 0 up, not \"+3\""},
      {{"--recursive", "--max-depth=99999999999", "/x"}, true, false, -1, 0,
       "--max-depth takes a number of levels from 0 up, not \"99999999999\""},
      {{"-r", "-j", "0", "/x"}, false, false, -1, 0,
       "--jobs takes a number of threads from 1 to 1024, not \"0\""},
      {{"--recursive", "--jobs=1025", "/x"}, true, false, -1, 0,
       "--jobs takes a number of threads from 1 to 1024, not \"1025\""},
      {{"--recursive", "--jobs=", "/x"}, true, false, -1, 0,
       "--jobs takes a number of threads from 1 to 1024, not \"\""},
      {{"-r", "--max-depth"}, false, false, -1, 0, "--max-depth needs a value"},
      // They change nothing without a tree, and are refused there.
      {{"--follow", "/x"}, true, true, -1, 0, "--follow works only with --recursive"},
      {{"--max-depth=2", "/x"}, true, false, 2, 0, "--max-depth works only with --recursive"},
      {{"--jobs=2", "/x"}, true, false, -1, 2, "--jobs works only with --recursive"},
  };
  for (const Case& c : cases) {
    std::string tail;
    for (const std::string& argument : c.arguments) tail += (tail.empty() ? "" : " ") + argument;
    SCOPED_TRACE(tail);
    // A vector, because the second reading is optional: "-rL" in a tail would be path text, so
    // rows with short options are read by the POSIX reader alone.
    std::vector<Request> requests = {readArgumentList(c.arguments)};
    if (c.windowsToo) requests.push_back(readCommandTail(tail, windowsHost));
    for (const Request& request : requests) {
      EXPECT_EQ(request.error, c.error);
      if (*c.error != '\0') {
        EXPECT_EQ(request.action, Request::Action::refuse);
        continue;
      }
      EXPECT_EQ(request.action, Request::Action::report);
      EXPECT_TRUE(request.tree.recursive);
      EXPECT_EQ(request.tree.followLinks, c.followLinks);
      EXPECT_EQ(request.tree.maxDepth, c.maxDepth);
      EXPECT_EQ(request.tree.threads, c.threads);
      // The tail is held to "/x" as well, so the request carries the path as typed, with no
      // separator changed and no pattern appended.
      EXPECT_EQ(request.paths, std::vector<std::string>{"/x"});
    }
  }
}

// Shards count from 0, so K must be below N: "7/8" is the last of eight and "8/8" is refused, as
// is a count of 0. Without the option the request holds 0 of 1, the same as "--shard=0/1". The
// option needs a tree or a list to share out.
TEST(ReadArgumentList, ReadsTheShardOfBothGrammars) {
  struct Case {
    std::vector<std::string> arguments;
    std::uint64_t index;
    std::uint64_t count;
    const char* error;  // the refusal; empty when the request reports
  };
  const Case cases[] = {
      {{"--recursive", "/x"}, 0, 1, ""},
      {{"--recursive", "--shard=0/8", "/x"}, 0, 8, ""},
      {{"--shard", "7/8", "--from", "list.txt"}, 7, 8, ""},
      {{"--recursive", "--shard=0/1", "/x"}, 0, 1, ""},
      {{"--recursive", "--shard=8/8", "/x"}, 0, 1,
       "--shard takes K/N, shard K (from 0 to N-1) of N, such as 0/8, not \"8/8\""},
      {{"--recursive", "--shard=1/0", "/x"}, 0, 1,
       "--shard takes K/N, shard K (from 0 to N-1) of N, such as 0/8, not \"1/0\""},
      {{"--recursive", "--shard=3", "/x"}, 0, 1,
       "--shard takes K/N, shard K (from 0 to N-1) of N, such as 0/8, not \"3\""},
      {{"--recursive", "--shard=-1/4", "/x"}, 0, 1,
       "--shard takes K/N, shard K (from 0 to N-1) of N, such as 0/8, not \"-1/4\""},
      {{"--shard=1/4", "/x"}, 1, 4,
       "--shard shares out the folders of a tree (-r) or a list (--from)"},
  };
  for (const Case& c : cases) {
    std::string tail;
    for (const std::string& argument : c.arguments) tail += (tail.empty() ? "" : " ") + argument;
    SCOPED_TRACE(tail);
    for (const Request& request : {readArgumentList(c.arguments), readCommandTail(tail, windowsHost)}) {
      EXPECT_EQ(request.error, c.error);
      // The 1 and 4 of the last row aren't reached, because it is refused for lacking a tree or a
      // list.
      if (*c.error != '\0') continue;
      EXPECT_EQ(request.shard.index, c.index);
      EXPECT_EQ(request.shard.count, c.count);
    }
  }
}

// The letters are powers of 1024 in either case: "64K" is 64 * 1024 = 65,536 bytes. Fractions,
// signs and a letter without a number are refused.
TEST(ReadArgumentList, ReadsTheMemoryOfAListInBothGrammars) {
  struct Case {
    const char* value;
    // 0 can mark a refusal because no accepted size is 0; "0" and "0M" are refused themselves.
    std::uint64_t bytes;  // 0: refused
  };
  // The larger sizes are shifted as 64-bit numbers, since 4 << 30 doesn't fit a 32-bit int. Two
  // rows overflow in different places: the twenty nines exceed 64 bits as digits, while 9999999999
  // fits and goes past them only when multiplied by 2^40.
  const Case cases[] = {
      {"512M", std::uint64_t{512} << 20}, {"4G", std::uint64_t{4} << 30},
      {"4g", std::uint64_t{4} << 30},     {"1T", std::uint64_t{1} << 40},
      {"64K", 64 << 10},                  {"1000", 1000},
      {"0", 0},                           {"0M", 0},
      {"12X", 0},                         {"M", 0},
      {"1.5G", 0},                        {"-1G", 0},
      {"99999999999999999999", 0},        {"9999999999T", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string option = std::string("--memory=") + c.value;
    // --from is given in both readings because --memory is refused without it, which would hide
    // the error about the value.
    for (const Request& request : {readArgumentList({option, "--from", "list.txt"}),
                                   readCommandTail(option + " --from list.txt", windowsHost)}) {
      if (c.bytes == 0) {
        EXPECT_EQ(request.error, "--memory takes a size such as 512M or 4G (bytes, or K, M, G, "
                                 "T), not \"" + std::string(c.value) + "\"");
        continue;
      }
      EXPECT_EQ(request.error, "");
      EXPECT_EQ(request.list.memory, c.bytes);
    }
  }
  EXPECT_EQ(readArgumentList({"--memory=1G", "/x"}).error, "--memory needs --from");
}

// The whole usage text is compared, colour marks included, for a run with an empty command line.
// Changing a word, a space or a colour of the usage means changing the text here.
TEST(Usage, IsWrittenInItsColours) {
  const std::string windowsUsage =
      "{7}Usage:\r\n"
      "{15}         Gapwarden [-a] [-h] \"C:\\path\\to\\folder[\\mypic??_*.jpg]\"\r\n"
      "{7}Options:\r\n"
      "         {15}-a{7} sums-up {15}a{7}ll sequences even complete ones (no missing elements)\r\n"
      "\r\n"
      "         {15}-h{7} forces {15}h{7}tml output of the colors. In this mode, use the\r\n"
      "         command as is: \"Gapwarden -h D:\\my\\path{15} > listing.htm{7}\"\r\n";
  // It differs from the Windows text in the lower-case program name, the forward slashes and the
  // closing hint at --help. The line ends are the same "\r\n" in both.
  const std::string posixUsage =
      "{7}Usage:\r\n"
      "{15}         gapwarden [-a] [-h] \"/path/to/folder[/mypic??_*.jpg]\"\r\n"
      "{7}Options:\r\n"
      "         {15}-a{7} sums-up {15}a{7}ll sequences even complete ones (no missing elements)\r\n"
      "\r\n"
      "         {15}-h{7} forces {15}h{7}tml output of the colors. In this mode, use the\r\n"
      "         command as is: \"gapwarden -h /my/path{15} > listing.htm{7}\"\r\n"
      "Try \"gapwarden --help\" for every option.\r\n";

  // References avoid copying the texts; they are valid because the two strings live until the end
  // of the test.
  struct Case {
    const HostStyle& host;
    const std::string& usage;
  };
  for (const Case& c : {Case{windowsHost, windowsUsage}, Case{posixHost, posixUsage}}) {
    SCOPED_TRACE(c.usage);
    // Clears what the previous host's run left behind, so that each comparison sees one run only.
    resetRecording();
    EXPECT_EQ(runTool("", c.host), EXIT_USAGE);
    // POSIX writes it to standard error, Windows to standard output.
    const bool onErrors = c.host.messagesOnStandardError;
    // Only the stream that the host uses for messages is compared with the text.
    EXPECT_EQ(onErrors ? recordedMessagesWithColours() : recordedWithColours(), c.usage);
  }
}
