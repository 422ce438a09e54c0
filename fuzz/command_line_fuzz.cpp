// Fuzz target: the command tail, the option scan and the search path on arbitrary bytes, with
// the Windows and the POSIX separator. Checks the rules that hold for every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/command_line.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::string_view strippedBytes = " \t\r\n\"";

bool isSubviewOf(std::u16string_view part, std::u16string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

void checkCommandTail(std::u16string_view line) {
  const std::u16string_view tail = commandTail(line);
  require(isSubviewOf(tail, line));
  // The tail is always the end of the line, never a piece from its middle.
  require(tail.empty() || tail.data() + tail.size() == line.data() + line.size());
  // The name never swallows a space: the spaces after it belong to neither name nor tail.
  require(!tail.starts_with(u' '));
  // The tail starts where the name and the spaces after it end. Outside quotes the name is
  // the run of units above U+0020; inside, it runs to the closing quote.
  const std::size_t start = line.size() - tail.size();
  std::size_t nameEnd = 0;
  if (line.starts_with(u'"')) {
    const std::size_t closingQuote = line.find(u'"', 1);
    nameEnd = closingQuote == std::u16string_view::npos ? line.size() : closingQuote + 1;
  } else {
    while (nameEnd < line.size() && line[nameEnd] > u' ') ++nameEnd;
  }
  require(start >= nameEnd);
  for (std::size_t i = nameEnd; i < start; ++i) require(line[i] == u' ');

  const std::u16string_view trimmed = trimSpaces(tail);
  require(isSubviewOf(trimmed, tail));
  require(!trimmed.starts_with(u' ') && !trimmed.ends_with(u' '));
  require(trimmed.empty() == (tail.find_first_not_of(u' ') == std::u16string_view::npos));
}

void checkArguments(std::string_view argumentText, const HostStyle& host) {
  const Invocation invocation = readArguments(argumentText, host);
  const std::string& searchPath = invocation.searchPath;
  const std::string& folderPart = invocation.folderPart;
  const char separator = host.separator;

  // An option is only ever taken from the front, so the flags say what the text starts with.
  if (invocation.options.htmlOutput) {
    require(argumentText.starts_with("-h ") || argumentText.starts_with("-a -h "));
  }
  if (invocation.options.listAll) {
    require(argumentText.starts_with("-a ") || argumentText.starts_with("-h -a ") ||
            argumentText.starts_with("-a -a ") || argumentText.starts_with("-h -h -a "));
  }

  // The search path never starts with a byte that is stripped, and it always ends in a
  // component that is a pattern: the one given, or the one added to a folder.
  require(!searchPath.empty());
  require(strippedBytes.find(searchPath.front()) == std::string_view::npos ||
          searchPath.front() == separator);
  const std::size_t lastSeparator = searchPath.rfind(separator);
  if (lastSeparator != std::string::npos) {
    require(searchPath.find_first_of("?*.", lastSeparator) != std::string::npos);
  }

  // The folder part is the search path up to and including its last separator.
  if (lastSeparator == std::string::npos) {
    require(folderPart.empty());
  } else {
    require(folderPart == std::string_view(searchPath).substr(0, lastSeparator + 1));
  }

  // Every byte of the search path comes from the argument, but for an added pattern.
  require(searchPath.size() <= argumentText.size() + 1 + host.everyFilePattern.size());

  // A search path is its own argument: read again, it gives the same path and folder part.
  if (!searchPath.starts_with("-h ") && !searchPath.starts_with("-a ") &&
      strippedBytes.find(searchPath.back()) == std::string_view::npos) {
    const Invocation again = readArguments(searchPath, host);
    require(again.searchPath == searchPath);
    require(again.folderPart == folderPart);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as a Windows command line: pairs of bytes are UTF-16 units, and the tail goes
  // on as the ANSI text a conversion would give (units above 255 become "?").
  std::u16string line;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    line.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  checkCommandTail(line);
  const std::u16string_view tail = trimSpaces(commandTail(line));
  std::string ansi;
  for (const char16_t unit : tail) ansi.push_back(unit < 256 ? static_cast<char>(unit) : '?');
  if (!ansi.empty()) checkArguments(ansi, windowsHost);

  // The bytes as a POSIX command tail, and as a Windows one already converted.
  const std::string_view trimmed = trimSpaces(bytes);
  require(!trimmed.starts_with(' ') && !trimmed.ends_with(' '));
  if (!trimmed.empty()) {
    checkArguments(trimmed, posixHost);
    checkArguments(trimmed, windowsHost);
  }
  return 0;
}
