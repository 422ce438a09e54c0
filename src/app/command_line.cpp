#include "app/command_line.h"

#include <map>
#include <utility>

#include "app/option_table.h"

const HostStyle windowsHost = {
    '\\',
    "*.*",
    "Gapwarden",
    "Gapwarden [-a] [-h] \"C:\\path\\to\\folder[\\mypic??_*.jpg]\"",
    "Gapwarden -h D:\\my\\path",
    PrefixFolding::utf8,
    false,
    false,
    false,
    false,
    {"\\/", ".\\", false, WildcardRule::windows},
};

const HostStyle posixHost = {
    '/',
    "*",
    "gapwarden",
    "gapwarden [-a] [-h] \"/path/to/folder[/mypic??_*.jpg]\"",
    "gapwarden -h /my/path",
    PrefixFolding::utf8,
    true,
    true,
    true,
    true,
    {"/", "./", true, WildcardRule::posix},
};

namespace {

template <typename Char>
std::basic_string_view<Char> trimSpacesOf(std::basic_string_view<Char> text) {
  const auto first = text.find_first_not_of(Char(' '));
  if (first == text.npos) return {};
  const auto last = text.find_last_not_of(Char(' '));
  return text.substr(first, last - first + 1);
}

bool takeOption(std::string_view& text, std::string_view option) {
  if (!text.starts_with(option)) return false;
  text.remove_prefix(option.size());
  return true;
}

constexpr std::string_view strippedBytes = " \t\r\n\"";

std::string_view stripEnds(std::string_view text) {
  const std::size_t first = text.find_first_not_of(strippedBytes);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(strippedBytes);
  return text.substr(first, last - first + 1);
}

// Reads options into a request and remembers the value each one was given, so that an option
// given twice with different values is refused instead of one of them silently winning.
class OptionReader {
 public:
  explicit OptionReader(Request& request) : request_(request) {}

  // Applies the option; false (with the request refused) when it can't be.
  bool apply(const OptionDefinition& option, std::string_view value) {
    const std::string name = "--" + std::string(option.longName);
    const auto [earlier, first] = values_.emplace(option.longName, std::string(value));
    if (!first && earlier->second != value) {
      return refuse(name + " is given twice, with \"" + earlier->second + "\" and \"" +
                    std::string(value) + "\"");
    }
    request_.otherOptions = true;
    const std::string problem = option.apply(request_, value);
    if (!problem.empty()) return refuse(problem);
    return true;
  }

  bool refuse(std::string message) {
    if (request_.action != Request::Action::refuse) {
      request_.action = Request::Action::refuse;
      request_.error = std::move(message);
    }
    return false;
  }

  bool refused() const { return request_.action == Request::Action::refuse; }

  bool given(std::string_view longName) const { return values_.contains(longName); }
  // Refuses options that can't go together, once all are read; true when it did.
  bool refuseConflicts() {
    std::string conflict = conflictOf(request_);
    if (conflict.empty()) return false;
    return !refuse(std::move(conflict));
  }

 private:
  Request& request_;
  std::map<std::string_view, std::string> values_;
};

std::string unknownOption(std::string_view option) {
  return "unknown option \"" + std::string(option) + "\" (see \"gapwarden --help\")";
}

// The options for a list go with --from, and its pattern is for names: it holds no separator.
void checkListOptions(const Request& request, OptionReader& reader, std::string_view separators) {
  if (reader.refused()) return;
  if (!request.list.given) {
    for (const std::string_view option : {"null", "from-format", "match", "memory"}) {
      if (reader.given(option)) {
        reader.refuse("--" + std::string(option) + " needs --from");
        return;
      }
    }
    return;
  }
  if (request.list.pattern.find_first_of(separators) != std::string::npos) {
    reader.refuse("--match takes a pattern for the names, without a folder, not \"" +
                  request.list.pattern + "\"");
  }
}

constexpr std::string_view pathsWithList =
    "--from checks the paths of the list: no path goes with it";

// ---- The Windows command tail ----

// The next space-delimited word, or a quoted one (the quotes are not part of it).
std::string_view takeWord(std::string_view& text) {
  std::size_t end;
  std::string_view word;
  if (text.starts_with('"')) {
    end = text.find('"', 1);
    if (end == std::string_view::npos) end = text.size();
    word = text.substr(1, end - 1);
    if (end < text.size()) ++end;
  } else {
    end = std::min(text.find(' '), text.size());
    word = text.substr(0, end);
  }
  text.remove_prefix(end);
  return word;
}

void skipSpaces(std::string_view& text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
}

// Takes one short option other than -a and -h at the front of the word ("-r", "-j 4", "-j4",
// each followed by a space or the end): false, with the word as it was, when there is none.
bool takeShortOption(std::string_view& word, OptionReader& reader) {
  if (word.size() < 2 || word[0] != '-' || word[1] == '-') return false;
  const OptionDefinition* option = findShortOption(word[1]);
  // -a and -h stand where the option scan's two passes take them.
  if (option == nullptr || word[1] == 'a' || word[1] == 'h') return false;
  std::string_view rest = word.substr(2);
  std::string_view value;
  if (!option->valueName.empty()) {
    skipSpaces(rest);
    if (rest.empty()) {
      reader.refuse(std::string(word.substr(0, 2)) + " needs a value");
      return true;
    }
    value = takeWord(rest);
  }
  if (!rest.empty() && !rest.starts_with(' ')) return false;  // "-rx": not an option
  skipSpaces(rest);
  word = rest;
  reader.apply(*option, value);
  return true;
}

// Takes the known long options, and the short ones but -a and -h, at the front of the text.
// An unknown one stays, as part of the path, as any other text the option scan doesn't take.
void takeLongOptions(std::string_view& text, OptionReader& reader) {
  for (;;) {
    // Spaces before an option are its own; before anything else they stay.
    std::string_view word = text;
    skipSpaces(word);
    if (reader.refused()) return;
    if (takeShortOption(word, reader)) {
      text = word;
      continue;
    }
    if (!word.starts_with("--")) return;
    const std::size_t nameEnd = std::min(word.find_first_of(" ="), word.size());
    const OptionDefinition* option = findLongOption(word.substr(2, nameEnd - 2));
    if (option == nullptr) return;
    std::string_view rest = word.substr(nameEnd);
    std::string_view value;
    if (rest.starts_with('=')) {
      rest.remove_prefix(1);
      if (option->valueName.empty()) {
        reader.refuse("--" + std::string(option->longName) + " takes no value");
        return;
      }
      value = takeWord(rest);
    } else if (!option->valueName.empty()) {
      skipSpaces(rest);
      if (rest.empty()) {
        reader.refuse("--" + std::string(option->longName) + " needs a value");
        return;
      }
      value = takeWord(rest);
    }
    if (!rest.empty() && !rest.starts_with(' ')) return;  // "--all-x": not an option
    skipSpaces(rest);
    text = rest;
    reader.apply(*option, value);
  }
}

// ---- POSIX arguments ----

// Reads one argument of short options ("-a", "-ah", "-j8"); `next` is the argument after it,
// taken as the value of an option that needs one when nothing follows the letter.
void readShortOptions(std::string_view argument, const std::string* next, bool& usedNext,
                      OptionReader& reader) {
  for (std::size_t i = 1; i < argument.size() && !reader.refused(); ++i) {
    const OptionDefinition* option = findShortOption(argument[i]);
    if (option == nullptr) {
      reader.refuse(unknownOption(std::string("-") + argument[i]));
      return;
    }
    if (option->valueName.empty()) {
      reader.apply(*option, {});
      continue;
    }
    if (i + 1 < argument.size()) {
      reader.apply(*option, argument.substr(i + 1));
    } else if (next != nullptr) {
      reader.apply(*option, *next);
      usedNext = true;
    } else {
      reader.refuse(std::string("-") + argument[i] + " needs a value");
    }
    return;
  }
}

void readLongOption(std::string_view argument, const std::string* next, bool& usedNext,
                    OptionReader& reader) {
  const std::size_t equals = argument.find('=');
  const std::string_view name = argument.substr(2, equals == argument.npos ? argument.npos : equals - 2);
  const OptionDefinition* option = findLongOption(name);
  if (option == nullptr) {
    reader.refuse(unknownOption(argument.substr(0, equals)));
    return;
  }
  const std::string shown = "--" + std::string(option->longName);
  if (option->valueName.empty()) {
    if (equals != argument.npos) {
      reader.refuse(shown + " takes no value");
      return;
    }
    reader.apply(*option, {});
  } else if (equals != argument.npos) {
    reader.apply(*option, argument.substr(equals + 1));
  } else if (next != nullptr) {
    reader.apply(*option, *next);
    usedNext = true;
  } else {
    reader.refuse(shown + " needs a value");
  }
}

}  // namespace

std::string_view trimSpaces(std::string_view text) { return trimSpacesOf(text); }
std::u16string_view trimSpaces(std::u16string_view text) { return trimSpacesOf(text); }

Invocation searchPathFor(std::string_view path, const HostStyle& host, bool isFolder) {
  Invocation invocation;
  const std::size_t lastSeparator = path.rfind(host.separator);
  const std::string_view lastPart =
      lastSeparator == std::string_view::npos ? std::string_view() : path.substr(lastSeparator);
  const bool namesFolder = lastPart.find_first_of(isFolder ? "?*" : "?*.") == std::string_view::npos;
  if (namesFolder) {
    const std::size_t end = path.find_last_not_of(host.separator);
    invocation.searchPath = path.substr(0, end == std::string_view::npos ? 0 : end + 1);
    invocation.searchPath += host.separator;
    invocation.searchPath += host.everyFilePattern;
  } else {
    invocation.searchPath = path;
  }
  const std::size_t folderEnd = invocation.searchPath.rfind(host.separator);
  if (folderEnd != std::string::npos) invocation.folderPart = invocation.searchPath.substr(0, folderEnd + 1);
  return invocation;
}

Request readCommandTail(std::string_view argumentText, const HostStyle& host) {
  Request request;
  if (argumentText.empty()) {
    request.action = Request::Action::usage;
    return request;
  }
  OptionReader reader(request);
  std::string_view text = argumentText;
  // Two passes, "-h " before "-a " in each: an option must stand exactly so, followed by one
  // space, and whatever is not taken becomes part of the path.
  takeLongOptions(text, reader);
  for (int pass = 0; pass < 2; ++pass) {
    if (takeOption(text, "-h ")) request.options.htmlOutput = true;
    takeLongOptions(text, reader);
    if (takeOption(text, "-a ")) request.options.listAll = true;
    takeLongOptions(text, reader);
  }
  checkListOptions(request, reader, host.lists.separators);
  if (reader.refused() || request.action != Request::Action::report) return request;
  if (reader.refuseConflicts()) return request;
  if (request.list.given) {
    if (!text.empty()) reader.refuse(std::string(pathsWithList));
    return request;
  }
  // Long options alone name nothing to check. (The option scan alone never leaves an empty
  // text: the tail is trimmed, and every option it takes ends with a space.)
  if (text.empty()) {
    request.action = Request::Action::usage;
    return request;
  }
  request.paths.emplace_back(stripEnds(text));
  return request;
}

Request readArgumentList(const std::vector<std::string>& arguments) {
  Request request;
  OptionReader reader(request);
  // Options may stand anywhere before "--", between the paths too, as in ls and grep; "-"
  // alone is a path, and a path that starts with "-" goes after "--".
  std::vector<std::string> paths;
  std::size_t i = 0;
  for (; i < arguments.size() && !reader.refused(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      ++i;
      break;
    }
    if (argument.size() < 2 || argument[0] != '-') {
      paths.push_back(argument);
      continue;
    }
    const std::string* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
    bool usedNext = false;
    if (argument[1] == '-') {
      readLongOption(argument, next, usedNext, reader);
    } else {
      readShortOptions(argument, next, usedNext, reader);
    }
    if (usedNext) ++i;
  }
  checkListOptions(request, reader, posixHost.lists.separators);
  if (reader.refused() || request.action != Request::Action::report) return request;
  if (reader.refuseConflicts()) return request;
  paths.insert(paths.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
  request.paths = std::move(paths);
  if (request.list.given) {
    if (!request.paths.empty()) reader.refuse(std::string(pathsWithList));
  } else if (request.paths.empty()) {
    request.action = Request::Action::usage;
  }
  return request;
}

Invocation readArguments(std::string_view argumentText, const HostStyle& host) {
  const Request request = readCommandTail(argumentText, host);
  Invocation invocation =
      request.paths.empty() ? Invocation{} : searchPathFor(request.paths.front(), host);
  invocation.options = request.options;
  return invocation;
}

std::u16string_view commandTail(std::u16string_view commandLine) {
  std::size_t tailStart;
  if (commandLine.starts_with(u'"')) {
    const std::size_t closingQuote = commandLine.find(u'"', 1);
    if (closingQuote == std::u16string_view::npos) return {};
    tailStart = closingQuote + 1;
    while (tailStart < commandLine.size() && commandLine[tailStart] == u' ') ++tailStart;
  } else {
    tailStart = 0;
    while (tailStart < commandLine.size() && commandLine[tailStart] > u' ') ++tailStart;
    // After a space the tail starts past the spaces; a tab or other control character
    // belongs to the tail itself.
    while (tailStart < commandLine.size() && commandLine[tailStart] == u' ') ++tailStart;
  }
  return commandLine.substr(tailStart);
}
