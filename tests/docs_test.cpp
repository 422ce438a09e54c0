// The help text, the man page, the shell completions, the README's options table and the
// guide's options list against the option table: each names every option of the table and
// none that the table lacks, so that an option added to the table fails here until it is
// documented everywhere. The completions are also tried in the shells they are for, and the
// links between the Markdown documents must lead to a file and a heading that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/option_table.h"
#include "support/recording_console.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

using Names = std::set<std::string>;

const std::string sourceDir = GAPWARDEN_SOURCE_DIR;

std::string sourceFile(const std::string& relative) {
  std::ifstream in(sourceDir + "/" + relative, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.ends_with('\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

Names tableNames() {
  Names names;
  for (const OptionDefinition& option : optionTable()) {
    names.insert("--" + std::string(option.longName));
    if (option.shortName != '\0') names.insert(std::string("-") + option.shortName);
  }
  return names;
}

bool isNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The option names in a text: "-a", "-0", "--all", "--color" of "--color=WHEN". A lone "--"
// is no option's name.
void addOptionNames(std::string_view text, Names& names) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '-' || (i > 0 && (isNameByte(text[i - 1]) || text[i - 1] == '_'))) continue;
    const std::size_t dashes = i + 1 < text.size() && text[i + 1] == '-' ? 2 : 1;
    std::size_t end = i + dashes;
    const bool digit = end < text.size() && text[end] >= '0' && text[end] <= '9';
    if (end >= text.size() || !(isLetter(text[end]) || (dashes == 1 && digit))) continue;
    while (end < text.size() && isNameByte(text[end])) ++end;
    names.insert(std::string(text.substr(i, end - i)));
    i = end;
  }
}

// The text without the parts from `open` to `close`, both included.
std::string without(std::string_view text, char open, char close) {
  std::string kept;
  bool inside = false;
  for (char c : text) {
    if (!inside && c == open) {
      inside = true;
    } else if (inside && c == close) {
      inside = false;
    } else if (!inside) {
      kept += c;
    }
  }
  return kept;
}

// A line of roff as it reads: without font changes ("\fB"), "\-" a plain dash.
std::string plainRoff(std::string_view line) {
  std::string plain;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'f') {
      i += 2;
    } else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
      plain += '-';
      ++i;
    } else {
      plain += line[i];
    }
  }
  return plain;
}

// The lines of a document from the one that starts with `heading` to the next heading.
std::vector<std::string> section(const std::string& text, const std::string& heading,
                                 const std::string& nextHeading) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : linesOf(text)) {
    if (inside && line.starts_with(nextHeading)) break;
    if (inside) lines.push_back(line);
    if (line == heading) inside = true;
  }
  return lines;
}

// The lines of the "Options:" block of --help on a host.
std::vector<std::string> helpOptionLines(const HostStyle& host) {
  resetRecording();
  writeHelp(host);
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : linesOf(recording().report.bytes)) {
    if (line == "Options:") {
      inside = true;
    } else if (inside && line.empty()) {
      break;
    } else if (inside) {
      lines.push_back(line);
    }
  }
  return lines;
}

// --help: the option names of its "Options:" block, up to each summary.
Names helpNames(const HostStyle& host) {
  Names names;
  for (const std::string& line : helpOptionLines(host)) {
    const std::size_t start = line.find_first_not_of(' ');
    addOptionNames(line.substr(0, line.find("  ", start)), names);
  }
  return names;
}

// Whether the "Options:" block of --help has the line of "--", the end of the options.
bool helpEndsOptions(const HostStyle& host) {
  for (const std::string& line : helpOptionLines(host)) {
    if (line.starts_with("  --  ")) return true;
  }
  return false;
}

// The man page: the items of its OPTIONS section, the line after each ".TP".
Names manPageNames() {
  Names names;
  bool itemFollows = false;
  for (std::string line : section(sourceFile("doc/gapwarden.1"), ".SH OPTIONS", ".SH ")) {
    if (itemFollows) addOptionNames(plainRoff(line), names);
    itemFollows = line == ".TP";
  }
  return names;
}

// The man page: the options its WINDOWS section says Gapwarden.exe takes.
Names manPageWindowsNames() {
  Names names;
  for (const std::string& line : section(sourceFile("doc/gapwarden.1"), ".SH WINDOWS", ".SH ")) {
    // Up to the sentence after the list.
    if (line.starts_with(".B \\-a")) break;
    addOptionNames(plainRoff(line), names);
  }
  return names;
}

// The README: the first cells of the rows of its options table.
Names readmeNames() {
  Names names;
  for (const std::string& line : section(sourceFile("README.md"), "## Options", "## ")) {
    if (line.starts_with("| `")) addOptionNames(line.substr(0, line.find(" |", 2)), names);
  }
  return names;
}

// The guide: the items of its options list, up to the colon after their names.
Names guideNames() {
  Names names;
  for (const std::string& line :
       section(sourceFile("doc/guide.md"), "## Options and patterns", "## ")) {
    if (line.starts_with("- `")) addOptionNames(line.substr(0, line.find("`:")), names);
  }
  return names;
}

// bash: its list of options.
Names bashNames() {
  Names names;
  for (const std::string& line : linesOf(sourceFile("completions/gapwarden.bash"))) {
    const std::size_t list = line.find("local options=(");
    if (list != std::string::npos) addOptionNames(line.substr(list + 15), names);
  }
  return names;
}

// zsh: the option entries given to _arguments, without their descriptions.
Names zshNames() {
  Names names;
  for (std::string line : linesOf(sourceFile("completions/_gapwarden"))) {
    if (!line.starts_with("  '") && !line.starts_with("  {")) continue;
    addOptionNames(without(line, '[', ']'), names);
  }
  return names;
}

// fish: the -s and -l of its "complete" lines.
Names fishNames() {
  Names names;
  for (const std::string& line : linesOf(sourceFile("completions/gapwarden.fish"))) {
    if (!line.starts_with("complete -c gapwarden")) continue;
    std::istringstream words(without(line, '\'', '\''));
    for (std::string word, next; words >> word;) {
      if ((word == "-s" || word == "-l") && words >> next) {
        names.insert((word == "-s" ? "-" : "--") + next);
      }
    }
  }
  return names;
}

// The Markdown documents: the README, the map, the guide for contributors and everything in
// doc/, as paths relative to the sources.
std::vector<std::string> markdownDocuments() {
  std::vector<std::string> documents = {"README.md", "ARCHITECTURE.md", "CONTRIBUTING.md"};
  for (const auto& entry : std::filesystem::directory_iterator(sourceDir + "/doc")) {
    if (entry.path().extension() == ".md") {
      documents.push_back("doc/" + entry.path().filename().string());
    }
  }
  return documents;
}

// A heading's anchor as GitHub makes it: lower case, spaces to hyphens, punctuation dropped.
std::string anchorOf(std::string_view heading) {
  std::string anchor;
  for (char c : heading) {
    const auto byte = static_cast<unsigned char>(c);
    if (c >= 'A' && c <= 'Z') {
      anchor += static_cast<char>(c - 'A' + 'a');
    } else if (c == ' ') {
      anchor += '-';
    } else if (isNameByte(c) || c == '_' || byte >= 0x80) {
      anchor += c;
    }
  }
  return anchor;
}

// The anchors of a document's headings, outside its code blocks.
Names anchorsOf(const std::string& text) {
  Names anchors;
  bool code = false;
  for (const std::string& line : linesOf(text)) {
    if (line.starts_with("```")) code = !code;
    if (code || !line.starts_with('#')) continue;
    const std::size_t start = line.find_first_not_of('#');
    if (start != std::string::npos && line[start] == ' ') anchors.insert(anchorOf(line.substr(start + 1)));
  }
  return anchors;
}

// The targets of a document's links and pictures ("[text](target)"), outside its code blocks
// and inline code.
std::vector<std::string> linksOf(const std::string& text) {
  std::vector<std::string> links;
  bool code = false;
  for (const std::string& line : linesOf(text)) {
    if (line.starts_with("```")) code = !code;
    if (code) continue;
    const std::string prose = without(line, '`', '`');
    for (std::size_t at = prose.find("]("); at != std::string::npos; at = prose.find("](", at)) {
      const std::size_t end = prose.find(')', at);
      if (end == std::string::npos) break;
      links.push_back(prose.substr(at + 2, end - at - 2));
      at = end;
    }
  }
  return links;
}

}  // namespace

TEST(Docs, LinksBetweenDocumentsLeadToFilesAndHeadings) {
  EXPECT_FALSE(linksOf(sourceFile("README.md")).empty()) << "no link found in the README";
  for (const std::string& document : markdownDocuments()) {
    SCOPED_TRACE(document);
    const std::filesystem::path folder = std::filesystem::path(document).parent_path();
    for (const std::string& link : linksOf(sourceFile(document))) {
      if (link.starts_with("http://") || link.starts_with("https://")) continue;
      const std::size_t hash = link.find('#');
      const std::string file = link.substr(0, hash);
      const std::string target = file.empty() ? document : (folder / file).lexically_normal().string();
      if (!std::filesystem::exists(sourceDir + "/" + target)) {
        ADD_FAILURE() << link << ": there is no " << target;
      } else if (hash != std::string::npos && !anchorsOf(sourceFile(target)).contains(link.substr(hash + 1))) {
        ADD_FAILURE() << link << ": " << target << " has no heading #" << link.substr(hash + 1);
      }
    }
  }
}

TEST(Docs, NameEveryOptionOfTheTableAndNoOther) {
  const Names table = tableNames();
  const std::pair<const char*, Names> documents[] = {
      {"--help", helpNames(posixHost)},
      {"--help on Windows", helpNames(windowsHost)},
      {"doc/gapwarden.1", manPageNames()},
      {"doc/gapwarden.1, WINDOWS", manPageWindowsNames()},
      {"README.md", readmeNames()},
      {"doc/guide.md", guideNames()},
      {"completions/gapwarden.bash", bashNames()},
      {"completions/_gapwarden", zshNames()},
      {"completions/gapwarden.fish", fishNames()},
  };
  for (const auto& [document, names] : documents) {
    SCOPED_TRACE(document);
    for (const std::string& option : table) {
      EXPECT_TRUE(names.contains(option)) << option << " is not documented";
    }
    for (const std::string& option : names) {
      EXPECT_TRUE(table.contains(option)) << option << " is not an option of the table";
    }
  }
}

TEST(Docs, SayWhereTheOptionsEndOnTheHostThatHasAnEnd) {
  // POSIX takes "--"; the Windows command tail has no such end, and its help doesn't list one.
  EXPECT_TRUE(helpEndsOptions(posixHost));
  EXPECT_FALSE(helpEndsOptions(windowsHost));
  const std::vector<std::string> windows =
      section(sourceFile("doc/gapwarden.1"), ".SH WINDOWS", ".SH ");
  std::string text;
  for (const std::string& line : windows) text += plainRoff(line) + "\n";
  EXPECT_NE(text.find("there is no\n.BR --"), std::string::npos) << text;
}

TEST(Docs, ManPageIsOfThisVersionAndFormatsWithoutWarnings) {
  const std::string page = sourceFile("doc/gapwarden.1");
  EXPECT_NE(page.find("\"gapwarden " GAPWARDEN_VERSION "\""), std::string::npos);
  if (!hasProgram("man")) FAIL() << "man is missing (apt-get install man-db)";
  const CommandRun man = runCommand("MANWIDTH=80 man --warnings -l '" + sourceDir +
                                    "/doc/gapwarden.1' 2>&1 >/dev/null");
  EXPECT_EQ(man.exitCode, 0);
  EXPECT_EQ(man.output, "");
}

TEST(Docs, CompletionsOfferOptionsValuesFilesAndFolders) {
  for (const char* shell : {"bash", "zsh", "fish"}) {
    if (!hasProgram(shell)) FAIL() << shell << " is missing (apt-get install " << shell << ")";
  }
  const std::string bashCompletion = "/usr/share/bash-completion/bash_completion";
  if (!std::ifstream(bashCompletion)) FAIL() << "apt-get install bash-completion";

  TempFolder folder;
  folder.addFiles({"shots/a1.jpg", "2024.06.01 Wedding/p1.jpg", "notes.txt"});
  const std::string completions = sourceDir + "/completions";
  const std::string inFolder = "cd '" + folder.path().string() + "' && export LC_ALL=C && ";

  // bash, given the line and its words as readline splits it (at "=" too); the answers
  // sorted, one line each.
  const CommandRun bash =
      runCommand(inFolder + "bash --norc -c 'source " + bashCompletion + "; source " + completions +
                 "/gapwarden.bash\n"
                 "answers() { COMP_LINE=$1; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1));\n"
                 "  COMP_POINT=${#COMP_LINE}; COMPREPLY=(); _gapwarden 2>/dev/null;\n"
                 "  printf \"%s\\n\" \"${COMPREPLY[@]}\" | sort | paste -sd \",\"; }\n"
                 "answers \"gapwarden --\" gapwarden --\n"
                 "answers \"gapwarden --color \" gapwarden --color \"\"\n"
                 "answers \"gapwarden --color=al\" gapwarden --color = al\n"
                 "answers \"gapwarden -a \" gapwarden -a \"\"\n"
                 "answers \"gapwarden shots -\" gapwarden shots -\n"
                 "answers \"gapwarden -- -\" gapwarden -- -\n"
                 "answers \"gapwarden --from-format=s\" gapwarden --from-format = s\n"
                 "answers \"gapwarden --from \" gapwarden --from \"\"\n'");
  EXPECT_EQ(bash.output,
            "--,--all,--check,--color=,--empty-missing,--expect=,--follow,--frames,--from-format=,"
            "--from=,--help,--html,--html-page,--interval=,--jobs=,--json,--match=,--max-depth=,--memory=,--missing,"
            "--null,--pattern-style=,--quiet,--recursive,--series,--shard=,--step=,--timeout=,--version,--watch\n"
            "always,auto,never\n"
            "always\n"
            "2024.06.01 Wedding,notes.txt,shots\n"
            "--,--all,--check,--color=,--empty-missing,--expect=,--follow,--frames,--from-format=,--from=,"
            "--help,--html,--html-page,--interval=,--jobs=,--json,--match=,--max-depth=,--memory=,--missing,--null,"
            "--pattern-style=,--quiet,--recursive,--series,--shard=,--step=,--timeout=,--version,--watch,-0,-L,-V,-a,-h,-j,-q,-r,-s\n"
            "\n"
            "s3inventory,s3ls\n"
            "2024.06.01 Wedding,notes.txt,shots\n");

  // fish, through its own completion of a command line.
  const CommandRun fish = runCommand(
      inFolder + "fish --no-config -c 'set -g fish_complete_path; source " + completions +
      "/gapwarden.fish; for line in \"gapwarden --\" \"gapwarden --color=\" \"gapwarden \" "
      "\"gapwarden -\" \"gapwarden --from-format=\" \"gapwarden shots -\"\n"
      "  complete -C$line | string replace -r \"\\t.*\" \"\" | sort | string join \",\"\n"
      "end; complete -C\"gapwarden --color=\" | sort'");
  EXPECT_EQ(fish.output,
            "--all,--check,--color,--empty-missing,--expect,--follow,--frames,--from,--from-format,"
            "--help,--html,--html-page,--interval,--jobs,--json,--match,--max-depth,--memory,--missing,--null,"
            "--pattern-style,--quiet,--recursive,--series,--shard,--step,--timeout,--version,--watch\n"
            "--color=always,--color=auto,--color=never\n"
            "2024.06.01 Wedding/,notes.txt,shots/\n"
            "--all,--check,--color,--empty-missing,--expect,--follow,--frames,--from,--from-format,--help,"
            "--html,--html-page,--interval,--jobs,--json,--match,--max-depth,--memory,--missing,--null,--pattern-style,--quiet,"
            "--recursive,--series,--shard,--step,--timeout,--version,--watch,-0,-L,-V,-a,-h,-j,-q,-r,-s\n"
            "--from-format=plain,--from-format=s3inventory,--from-format=s3ls,--from-format=url\n"
            "--all,--check,--color,--empty-missing,--expect,--follow,--frames,--from,--from-format,--help,"
            "--html,--html-page,--interval,--jobs,--json,--match,--max-depth,--memory,--missing,--null,--pattern-style,--quiet,"
            "--recursive,--series,--shard,--step,--timeout,--version,--watch,-0,-L,-V,-a,-h,-j,-q,-r,-s\n"
            "--color=always\tAlso into a pipe or a file\n"
            "--color=auto\tOn a terminal only (the default)\n"
            "--color=never\tNo colours\n");

  // zsh, typed into an interactive zsh on a pseudo-terminal (support/zsh_completions.zsh).
  const CommandRun zsh = runCommand(
      inFolder + "timeout 60 zsh -f '" + sourceDir + "/tests/support/zsh_completions.zsh' '" +
      completions + "' 'gapwarden --' 'gapwarden --color=' 'gapwarden ' 'gapwarden -a -' " +
      "'gapwarden shots -' 'gapwarden -- -'");
  EXPECT_EQ(zsh.output,
            "--all,--check,--color,--empty-missing,--expect,--follow,--frames,--from,--from-format,"
            "--help,--html,--html-page,--interval,--jobs,--json,--match,--max-depth,--memory,--missing,--null,"
            "--pattern-style,--quiet,--recursive,--series,--shard,--step,--timeout,--version,--watch\n"
            "always,auto,never\n"
            "2024.06.01 Wedding/,notes.txt,shots/\n"
            "--check,--color,--empty-missing,--expect,--follow,--frames,--from,--from-format,--help,--html,"
            "--html-page,--interval,--jobs,--json,--match,--max-depth,--memory,--missing,--null,--pattern-style,--quiet,--recursive,"
            "--series,--shard,--step,--timeout,--version,--watch,-0,-L,-V,-h,-j,-q,-r,-s\n"
            "--all,--check,--color,--empty-missing,--expect,--follow,--frames,--from,--from-format,--help,"
            "--html,--html-page,--interval,--jobs,--json,--match,--max-depth,--memory,--missing,--null,--pattern-style,--quiet,"
            "--recursive,--series,--shard,--step,--timeout,--version,--watch,-0,-L,-V,-a,-h,-j,-q,-r,-s\n"
            "\n");
}
