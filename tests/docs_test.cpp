// The help text, the man page, the shell completions and the README against the option
// table: each names every option of the table and none that the table lacks, so that an
// option added to the table fails here until it is documented everywhere. The completions
// are also tried in the shells they are for.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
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

// The option names in a text: "-a", "--all", "--color" of "--color=WHEN". A lone "--" is no
// option's name.
void addOptionNames(const std::string& text, Names& names) {
  static const std::regex name(R"((?:^|[^A-Za-z0-9_-])(--?[A-Za-z][A-Za-z0-9-]*))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name);
       it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1]);
  }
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

// --help: the lines of its "Options:" block, up to each summary.
Names helpNames() {
  resetRecording();
  writeHelp(posixHost);
  Names names;
  bool inside = false;
  for (const std::string& line : linesOf(recording().report.bytes)) {
    if (line == "Options:") {
      inside = true;
    } else if (inside && line.empty()) {
      break;
    } else if (inside) {
      const std::size_t start = line.find_first_not_of(' ');
      addOptionNames(line.substr(0, line.find("  ", start)), names);
    }
  }
  return names;
}

// The man page: the items of its OPTIONS section, the line after each ".TP".
Names manPageNames() {
  Names names;
  bool itemFollows = false;
  for (std::string line : section(sourceFile("doc/gapwarden.1"), ".SH OPTIONS", ".SH ")) {
    if (itemFollows) {
      line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
      line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
      addOptionNames(line, names);
    }
    itemFollows = line == ".TP";
  }
  return names;
}

// The README: the items of its options list, up to the colon after their names.
Names readmeNames() {
  Names names;
  for (const std::string& line :
       section(sourceFile("README.md"), "## Options and patterns", "## ")) {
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

// zsh: the option specifications given to _arguments, without their descriptions.
Names zshNames() {
  Names names;
  for (std::string line : linesOf(sourceFile("completions/_gapwarden"))) {
    if (!line.starts_with("  '") && !line.starts_with("  {")) continue;
    addOptionNames(std::regex_replace(line, std::regex(R"(\[[^\]]*\])"), ""), names);
  }
  return names;
}

// fish: the -s and -l of its "complete" lines.
Names fishNames() {
  Names names;
  static const std::regex option(R"( -([sl]) ([A-Za-z0-9-]+))");
  for (const std::string& line : linesOf(sourceFile("completions/gapwarden.fish"))) {
    if (!line.starts_with("complete -c gapwarden")) continue;
    const std::string code = std::regex_replace(line, std::regex("'[^']*'"), "");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), option);
         it != std::sregex_iterator(); ++it) {
      names.insert(((*it)[1] == "s" ? "-" : "--") + std::string((*it)[2]));
    }
  }
  return names;
}

}  // namespace

TEST(Docs, NameEveryOptionOfTheTableAndNoOther) {
  const Names table = tableNames();
  const std::pair<const char*, Names> documents[] = {
      {"--help", helpNames()},
      {"doc/gapwarden.1", manPageNames()},
      {"README.md", readmeNames()},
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

TEST(Docs, ManPageIsOfThisVersionAndFormatsWithoutWarnings) {
  const std::string page = sourceFile("doc/gapwarden.1");
  EXPECT_NE(page.find("\"gapwarden " GAPWARDEN_VERSION "\""), std::string::npos);
  if (!hasProgram("man")) FAIL() << "man is missing (apt-get install man-db)";
  const CommandRun man = runCommand("MANWIDTH=80 man --warnings -l '" + sourceDir +
                                    "/doc/gapwarden.1' 2>&1 >/dev/null");
  EXPECT_EQ(man.exitCode, 0);
  EXPECT_EQ(man.output, "");
}

TEST(Docs, CompletionsOfferOptionsValuesAndFolders) {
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
  const CommandRun bash = runCommand(
      inFolder + "bash --norc -c 'source " + bashCompletion + "; source " + completions +
      "/gapwarden.bash\n"
      "answers() { COMP_LINE=$1; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1));\n"
      "  COMP_POINT=${#COMP_LINE}; COMPREPLY=(); _gapwarden 2>/dev/null;\n"
      "  printf \"%s\\n\" \"${COMPREPLY[@]}\" | sort | paste -sd \",\"; }\n"
      "answers \"gapwarden --\" gapwarden --\n"
      "answers \"gapwarden --color \" gapwarden --color \"\"\n"
      "answers \"gapwarden --color=al\" gapwarden --color = al\n"
      "answers \"gapwarden -a \" gapwarden -a \"\"\n"
      "answers \"gapwarden shots -\" gapwarden shots -\n"
      "answers \"gapwarden -- -\" gapwarden -- -\n'");
  EXPECT_EQ(bash.output,
            "--,--all,--color=,--help,--html,--html-page,--version\n"
            "always,auto,never\n"
            "always\n"
            "2024.06.01 Wedding,shots\n"
            "\n"
            "\n");

  // fish, through its own completion of a command line.
  const CommandRun fish = runCommand(
      inFolder + "fish --no-config -c 'set -g fish_complete_path; source " + completions +
      "/gapwarden.fish; for line in \"gapwarden --\" \"gapwarden --color=\" \"gapwarden \" \"gapwarden -\"\n"
      "  complete -C$line | string replace -r \"\\t.*\" \"\" | sort | string join \",\"\n"
      "end'");
  EXPECT_EQ(fish.output,
            "--all,--color,--help,--html,--html-page,--version\n"
            "--color=always,--color=auto,--color=never\n"
            "2024.06.01 Wedding/,shots/\n"
            "--all,--color,--help,--html,--html-page,--version,-V,-a,-h\n");

  const CommandRun zsh = runCommand("zsh -n '" + completions + "/_gapwarden' 2>&1");
  EXPECT_EQ(zsh.exitCode, 0) << zsh.output;
}
