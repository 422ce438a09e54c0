#include "app/command_line.h"

const HostStyle windowsHost = {
    '\\',
    "*.*",
    "Gapwarden [-a] [-h] \"C:\\path\\to\\folder[\\mypic??_*.jpg]\"",
    "Gapwarden -h D:\\my\\path",
    PrefixFolding::codePage437,
    false,
};

const HostStyle posixHost = {
    '/',
    "*",
    "gapwarden [-a] [-h] \"/path/to/folder[/mypic??_*.jpg]\"",
    "gapwarden -h /my/path",
    PrefixFolding::utf8,
    true,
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

}  // namespace

std::string_view trimSpaces(std::string_view text) { return trimSpacesOf(text); }
std::u16string_view trimSpaces(std::u16string_view text) { return trimSpacesOf(text); }

Invocation readArguments(std::string_view argumentText, const HostStyle& host) {
  Invocation invocation;
  std::string_view text = argumentText;
  // Two passes, "-h " before "-a " in each: an option must stand exactly so, followed by one
  // space, and whatever is not taken becomes part of the path.
  for (int pass = 0; pass < 2; ++pass) {
    if (takeOption(text, "-h ")) invocation.options.htmlOutput = true;
    if (takeOption(text, "-a ")) invocation.options.listAll = true;
  }
  text = stripEnds(text);

  const std::size_t lastSeparator = text.rfind(host.separator);
  const std::string_view lastPart =
      lastSeparator == std::string_view::npos ? std::string_view() : text.substr(lastSeparator);
  if (lastPart.find_first_of("?*.") == std::string_view::npos) {
    const std::size_t end = text.find_last_not_of(host.separator);
    invocation.searchPath = text.substr(0, end == std::string_view::npos ? 0 : end + 1);
    invocation.searchPath += host.separator;
    invocation.searchPath += host.everyFilePattern;
  } else {
    invocation.searchPath = text;
  }

  const std::size_t folderEnd = invocation.searchPath.rfind(host.separator);
  if (folderEnd != std::string::npos) invocation.folderPart = invocation.searchPath.substr(0, folderEnd + 1);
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

std::string joinArguments(int argc, const char* const argv[]) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}
