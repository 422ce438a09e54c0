// The help text of --help and the version line, written from the option table.
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "app/option_table.h"
#include "console/console.h"

namespace {

// Writes the lines of a text (separated by "\n") with the platform's line ends.
void writeLines(std::string_view text) {
  // Each pass writes one line and cuts it off the front with its "\n", so an empty text writes
  // nothing and a final "\n" adds no extra blank line. "a\n\nb" gives three lines: "a", an empty
  // one and "b".
  while (!text.empty()) {
    // Without a further "\n", find returns npos, and the minimum turns that into the end of the
    // text, so a last line without a line end is still written.
    const std::size_t end = std::min(text.find('\n'), text.size());
    writeText(text.substr(0, end));
    writeLineEnd();
    // The limit matters for that last line: end + 1 would be one past the size, and remove_prefix
    // must not take more than there is.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

// Builds the table's part of the help as one string with "\n" ends, in the order of optionTable(),
// so a new entry there shows up here without a change. Nothing is wrapped: a summary has to fit on
// the rest of its line.
std::string optionLines(bool posix) {
  constexpr std::size_t summaryColumn = 28;
  std::string lines;
  for (const OptionDefinition& option : optionTable()) {
    // Both forms are six characters wide ("  -r, " or six spaces), which keeps the "--" of the
    // long names in one column. The test also keeps a NUL out of the text for an option without a
    // short name.
    std::string line = option.shortName != '\0' ? std::string("  -") + option.shortName + ", "
                                                : std::string(6, ' ');
    line += "--";
    line += option.longName;
    if (!option.valueName.empty()) {
      line += ' ';
      line += option.valueName;
    }
    // Pads to the summary column but leaves at least two spaces: "  -r, --recursive" has 17
    // characters and is filled to 28, while a line of 27 becomes 29 and its summary starts one
    // column late.
    line.resize(std::max(line.size() + 2, summaryColumn), ' ');
    line += option.summary;
    lines += line + '\n';
  }
  // The Windows command tail has no end of the options: its path is what they leave.
  if (posix) {
    // This line isn't in the option table, so it is padded by hand: "  --" takes four characters
    // and the 24 spaces bring the text to the same column as the summaries.
    lines += std::string("  --").append(summaryColumn - 4, ' ') +
             "end the options: what follows are paths\n";
  }
  return lines;
}

// The blocks from here on are written as they stand, without wrapping, so their line breaks are
// the ones shown. Each ends with a single "\n"; the blank lines between them come from writeHelp.
// The program's name is spelled out in the examples and doesn't follow HostStyle::programName.
constexpr std::string_view posixPaths =
    "Each PATH is a folder, a folder and a quoted file-name pattern ('shots/*.exr'),\n"
    "or a file. Files named together are checked as the names of their folder, so the\n"
    "shell's own glob works as well: gapwarden shots/*.exr\n"
    "Options may stand anywhere before \"--\", between the paths too; a path that\n"
    "starts with \"-\" goes after \"--\".\n";

// Mirrors the grammar of readCommandTail, which takes no combined short options and treats what
// remains after the options as the one path.
constexpr std::string_view windowsPaths =
    "The path is a folder, or a folder and a file-name pattern (\"C:\\scans\\page*.jpg\").\n"
    "Options stand before the path, one at a time (-r -q, not -rq): the others\n"
    "before or between -a and -h.\n";

constexpr std::string_view posixPatterns =
    "Patterns: \"*\" matches any run of characters, \"?\" exactly one; case counts. Quote\n"
    "a pattern so that the shell leaves it to the tool. A last part without \"*\" and\n"
    "\"?\" that names a folder is that folder, dot or no dot (/data/2024.06.01).\n";

// The note on "*.*" matters because that is the pattern a Windows host adds to a plain folder:
// names without a dot are checked there too.
constexpr std::string_view windowsPatterns =
    "Patterns: \"*\" matches any run of characters, \"?\" exactly one; case is ignored,\n"
    "and \"*.*\" also matches names without a dot.\n";

// Shared by both hosts. The status 4 given here has to agree with the table in exitCodes.
constexpr std::string_view trees =
    "Trees: with --recursive every folder below each folder is checked too, each on\n"
    "its own, in path order; hidden folders are left out, and links to folders are\n"
    "walked into only with --follow. A tree's report is its sequence lines alone,\n"
    "each with its path (complete ones only with -a), then a line with the number of\n"
    "folders read, sequences and missing numbers. A folder that can't be read is\n"
    "named on standard error, the rest of the tree is still checked, and the exit\n"
    "status is 4. The answers (--missing, --json, --check) work over a tree too,\n"
    "folder after folder, without the summary line.\n";

// In the first example -print0 and -0 belong together: with only one of them, the list would be
// split at the wrong character.
constexpr std::string_view posixLists =
    "Lists: --from checks the paths of a list (one a line, or NUL-separated with -0)\n"
    "instead of listing folders, and reports each of its folders as a listing would,\n"
    "in path order (with -r as a tree's folders). Hidden names and lines that end\n"
    "with \"/\" are left out.\n"
    "  find /renders -type f -print0 | gapwarden --from - -0\n"
    "  aws s3 ls --recursive s3://bucket/renders/ |\n"
    "    gapwarden --from - --from-format s3ls\n";

constexpr std::string_view windowsLists =
    "Lists: --from checks the paths of a list (one a line, or NUL-separated with\n"
    "--null) instead of listing folders, and reports each of its folders as a listing\n"
    "would, in path order (with --recursive as a tree's folders). \"\\\" and \"/\"\n"
    "separate folders. A named list is read as UTF-8, standard input in the console's\n"
    "code page.\n"
    "  dir /s /b /a-d C:\\renders | Gapwarden --from -\n"
    "  aws s3 ls --recursive s3://bucket/renders/ |\n"
    "    Gapwarden --from - --from-format s3ls\n";

constexpr std::string_view watching =
    "Watching: --watch reads each folder (with -r each tree) once and follows its\n"
    "changes (inotify on Linux, ReadDirectoryChangesW on Windows; elsewhere, and on\n"
    "network file systems, the folder is read again every --interval). It ends when\n"
    "every series is complete (over --expect's range where given), when --timeout\n"
    "passes or at a key, and then writes the report or the answer of a single run;\n"
    "a folder that disappears ends it with status 4. On a terminal or console the\n"
    "report (also with --check or -r; not an answer, not -h) is drawn again in place\n"
    "after each change, with a status line.\n"
    "  gapwarden --watch --check --missing --expect 1001-1100 --timeout 2h renders/\n";

// The sample adds up: of the numbers 01 to 12, 04, 07 and 08 are missing, hence 3/12. Change the
// line and the count together.
constexpr std::string_view reading =
    "Reading a report line:\n"
    "  /scans/page01..03[04]05..06[07-08]09..12.jpg  (3/12 missing)\n"
    "01..03 is a run of present numbers, [04] a missing number, [07-08] a run of\n"
    "missing numbers; the count is (missing/expected missing), or (N elements) for a\n"
    "complete sequence, shown with -a. Every run of digits in a name is a number, one\n"
    "in an extension (.mp4) too, and each number position of a name, a depth, is\n"
    "reported on its own. A sequence is the names with the same text before a number\n"
    "(letters compared without regard to case), whatever follows the number. The\n"
    "numbers of a depth are shown at the width of its widest number. A depth where\n"
    "every name holds the same number is not reported, not even with -a.\n";

// The status 0 for a stopped report holds for the report alone; an answer or --check stopped early
// ends with 130 or 3, as exitCodes says.
constexpr std::string_view posixTerminal =
    "On a terminal, any key stops the report, and a long read of folders too (it\n"
    "writes ^C, exit status 0); keys typed before the start don't count. A read\n"
    "that takes longer than a second shows a progress line on standard error when\n"
    "that is a terminal, erased before the report (-q leaves it out). Colours show\n"
    "on a terminal only, and not when NO_COLOR is set or TERM is dumb, unless\n"
    "--color=always asks for them.\n";

constexpr std::string_view windowsConsole =
    "On the console, any key stops the report, and a long read of folders too (it\n"
    "writes ^C, exit status 0). A read that takes longer than a second shows a\n"
    "progress line on the console, erased before the report (--quiet leaves it out).\n";

// A series goes by the last number before the extension, unlike the depths of the report, where
// the 4 of .mp4 counts as well. In the examples, 1001-1099x2 stands for 50 frames, and
// 1017,1042,1091-1100 for 12 missing ones.
constexpr std::string_view answers =
    "Answers for scripts. A series is the files whose names differ only in their\n"
    "frame number, the last number before the extension (0017 in IMG_0017.CR2), so\n"
    "IMG_*.JPG and IMG_*.CR2 are two series. --missing writes the name of each\n"
    "missing file, --json a folder object and one object per series (the README\n"
    "describes them); both replace the report. --expect 1001-1100 also counts the\n"
    "numbers missing before a series' first file and after its last; --empty-missing\n"
    "counts files of zero bytes as missing; --check, with the report or an answer,\n"
    "makes the exit status 3 for a gap:\n"
    "  gapwarden --check --missing --expect 1001-1100 renders/ > rerender.txt\n"
    "Frames: --frames writes, for each series that misses a number (with -a for\n"
    "each), its pattern, a space and the missing frames as a frame list:\n"
    "  /renders/shot_010_v002.####.exr 1017,1042,1091-1100\n"
    "--pattern-style printf writes %04d, at writes @@@@. --expect takes a frame list\n"
    "too (1001-1050,1060-1100, or 1001-1099x2 for a render on twos), and --step 2\n"
    "expects every other number from each series' first file; numbers present off\n"
    "the step count neither as present nor as missing.\n";

constexpr std::string_view seriesView =
    "The series view. -s (--series) shows those series for a person to read: a line\n"
    "with each folder's counts, then a line per series with a gap (with -a every\n"
    "series), in the form of a report line with the files' own names and widths:\n"
    "  card/IMG_0001..0016[0017]0018..0040.CR2  (1/40 missing)\n"
    "--expect shows the numbers missing at the ends, --empty-missing shows files of\n"
    "zero bytes as gaps in a colour of their own and counts them apart (2 empty).\n";

// Scripts depend on these numbers, so the text must change with the code that returns them. A gap
// already seen wins over an interruption: with --check the status is then 3, not 130.
constexpr std::string_view exitCodes =
    "Exit status:\n"
    "  0  the report was written (also when a key stopped it)\n"
    "  1  a bad command line, or nothing to check: the usage text\n"
    "  2  nothing to report: no such folder, file or list, no matching file, no name\n"
    "     with a number (or for the answers no series, none with a number of the\n"
    "     expected range)\n"
    "  3  with --check: a series misses a file\n"
    "  4  the run failed: a folder or the list could not be read, a line of the list\n"
    "     was bad, the report could not be written, or memory ran out\n"
    "  130  an answer or --check stopped before its end (a key, a reader that went\n"
    "       away) with no gap seen; with --check and a gap seen, 3\n";

}  // namespace

// Joins the whole page into one string before writing it, so that writeLines alone decides on the
// line ends.
void writeHelp(const HostStyle& host) {
  // The file-argument flag stands for POSIX as a whole here: it picks the wording of every block
  // that differs, from the usage line to the terminal notes. A host that sets it gets all the
  // POSIX texts.
  const bool posix = host.takesFileArguments;
  std::string text = versionLine(host) + ": finds the missing members of numbered file series.\n\n";
  text += "Usage: " + std::string(host.programName) + " [OPTIONS] " +
          (posix ? "PATH...\n\n" : "PATH\n\n");
  text += posix ? posixPaths : windowsPaths;
  // The leading "\n" closes the paths block with a blank line, and the last one does the same for
  // the options, whose lines already end with "\n".
  text += "\nOptions:\n" + optionLines(posix) + "\n";
  text += posix ? posixPatterns : windowsPatterns;
  text += "\n";
  text += trees;
  text += "\n";
  text += posix ? posixLists : windowsLists;
  text += "\n";
  text += watching;
  text += "\n";
  text += reading;
  text += "\n";
  // The std::string is needed because a string_view can't be joined to a literal with "+"; the
  // other blocks avoid it by adding the "\n" in a statement of its own.
  text += std::string(posix ? posixTerminal : windowsConsole) + "\n";
  text += answers;
  text += "\n";
  text += seriesView;
  text += "\n";
  // No "\n" follows the last block, so the page ends right after its last line, without a blank
  // one.
  text += exitCodes;
  writeLines(text);
}

// Returns the name and the version without a line end, since writeHelp continues the same line
// with ": finds the missing members"; a caller that wants a whole line adds the end itself.
std::string versionLine(const HostStyle& host) {
  return std::string(host.programName) + " " + GAPWARDEN_VERSION;
}
