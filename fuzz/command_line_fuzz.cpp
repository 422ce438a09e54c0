// Fuzz target: the command tail, its conversion from UTF-16, the option scan and the search path
// on arbitrary bytes, with the Windows and the POSIX separator, and the POSIX listing's
// file-name patterns. Checks the rules that hold for every input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "listing/wildcard.h"
#include "console/wide_text.h"

namespace {

// A failed check names its line, so a crash found in CI is found in the source at once.
void require(bool condition, unsigned line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "check failed at line %u of %s\n", line, __FILE__);
  std::abort();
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

// Whether a short option the tail takes besides -a and -h ("-r", "-j", "-V", ...) may stand
// in the text: a dash after a space or at the start, then one of their letters.
bool mayHoldOtherShortOption(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '-' && (i == 0 || text[i - 1] == ' ') &&
        std::string_view("rLj0qVs").find(text[i + 1]) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

void checkArguments(std::string_view argumentText, const HostStyle& host) {
  const Request request = readCommandTail(argumentText, host);
  const bool otherOptions =
      argumentText.find("--") != std::string_view::npos || mayHoldOtherShortOption(argumentText);
  // A text that names nothing, asks for help or is refused has no search path.
  if (request.action != Request::Action::report) {
    require(argumentText.empty() || otherOptions);
    return;
  }
  // A list's paths come from the list: its request has none.
  if (request.list.given) {
    require(request.paths.empty() && argumentText.find("--from") != std::string_view::npos);
    return;
  }
  require(request.paths.size() == 1);
  const Invocation invocation = readArguments(argumentText, host);
  const std::string& searchPath = invocation.searchPath;
  const std::string& folderPart = invocation.folderPart;
  const char separator = host.separator;

  // Options are taken from the front only, "-h " before "-a " in each of two passes: the
  // flags follow from how the text starts. Long options and the other short ones may stand
  // between them; where a text holds none, the option scan alone decides.
  if (!otherOptions) {
    const bool html = argumentText.starts_with("-h ") || argumentText.starts_with("-a -h ");
    const bool listAll = argumentText.starts_with("-a ") || argumentText.starts_with("-h -a ") ||
                         argumentText.starts_with("-h -h -a ");
    require(invocation.options.htmlOutput == html);
    require(invocation.options.listAll == listAll);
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
      !searchPath.starts_with("--") && !mayHoldOtherShortOption(searchPath.substr(0, 2)) &&
      strippedBytes.find(searchPath.back()) == std::string_view::npos) {
    const Invocation again = readArguments(searchPath, host);
    require(again.searchPath == searchPath);
    require(again.folderPart == folderPart);
  }
}

// The Windows build's tail in UTF-8: it converts back to exactly the units it came from, is
// UTF-8 in its form, holds no byte the colour markers or no UTF-8 use, and holds a byte below
// 128 only where the tail held that unit, so that no conversion makes a quote, a space, a
// separator or a wildcard.
void checkUtf8Tail(std::u16string_view tail, std::string_view utf8) {
  require(utf16FromUtf8(utf8) == tail);
  // Well-formed UTF-8 but for the three-byte form of a lone surrogate half.
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Character character = utf8CharacterAt(utf8, i);
    require(character.length > 1 || static_cast<unsigned char>(utf8[i]) < 0x80);
    i += character.length;
  }
  require(utf8.size() <= 3 * tail.size());
  std::string units;
  for (const char16_t unit : tail) {
    if (unit < 0x80) units.push_back(static_cast<char>(unit));
  }
  std::string bytes;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    require(byte != 0xC0 && byte != 0xC1 && byte < 0xF5);
    if (byte < 0x80) bytes.push_back(c);
  }
  require(bytes == units);
}

// The path the Windows grammar takes from the tail is a piece of it, character for character:
// options and stripped bytes are ASCII and are cut at whole characters.
void checkWindowsPath(std::u16string_view tail, std::string_view utf8) {
  const Request request = readCommandTail(utf8, windowsHost);
  for (const std::string& path : request.paths) {
    require(tail.find(utf16FromUtf8(path)) != std::u16string_view::npos);
  }
}

// How many bytes a UTF-8 lead byte announces for its character; 0 for a byte that can't
// start one.
std::size_t announcedLength(unsigned char byte) {
  if (byte < 0x80) return 1;
  if (byte < 0xC0) return 0;
  if (byte < 0xE0) return 2;
  if (byte < 0xF0) return 3;
  if (byte < 0xF8) return 4;
  return 0;
}

// Well-formed UTF-8, as the standard has it: no overlong form, no surrogate half, nothing
// past U+10FFFF.
bool isUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = announcedLength(lead);
    if (length == 0 || i + length > text.size() || lead == 0xC0 || lead == 0xC1 || lead > 0xF4) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    if (length > 2) {
      const auto second = static_cast<unsigned char>(text[i + 1]);
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
          (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

// Pattern matching by trying every way: "*" takes any number of characters, "?" one, any
// other byte itself; characters are UTF-8 sequences when name and pattern are UTF-8, else
// bytes. Memoised over (name position, pattern position).
bool matchesByEveryWay(std::string_view name, std::string_view pattern) {
  const bool utf8 = isUtf8(name) && isUtf8(pattern);
  auto characterLength = [&](std::size_t position) {
    return utf8 ? announcedLength(static_cast<unsigned char>(name[position])) : 1;
  };
  const std::size_t columns = pattern.size() + 1;
  std::vector<signed char> known((name.size() + 1) * columns, -1);
  auto match = [&](auto& self, std::size_t n, std::size_t p) -> bool {
    signed char& result = known[n * columns + p];
    if (result >= 0) return result != 0;
    bool matched;
    if (p == pattern.size()) {
      matched = n == name.size();
    } else if (pattern[p] == '*') {
      matched = self(self, n, p + 1) ||
                (n < name.size() && self(self, n + characterLength(n), p));
    } else if (pattern[p] == '?') {
      matched = n < name.size() && self(self, n + characterLength(n), p + 1);
    } else {
      matched = n < name.size() && name[n] == pattern[p] && self(self, n + 1, p + 1);
    }
    result = matched ? 1 : 0;
    return matched;
  };
  return match(match, 0, 0);
}

// A name and a pattern from the bytes: up to the first "/", and from there to the next, as
// neither a file name nor a pattern holds one. Both are kept to the 255 bytes a name can have.
void checkWildcard(std::string_view bytes) {
  const std::size_t nameEnd = bytes.find('/');
  if (nameEnd == std::string_view::npos) return;
  const std::string_view name = bytes.substr(0, std::min<std::size_t>(nameEnd, 255));
  std::string_view pattern = bytes.substr(nameEnd + 1);
  pattern = pattern.substr(0, std::min<std::size_t>(pattern.find('/'), 255));
  require(matchesWildcard(name, pattern) == matchesByEveryWay(name, pattern));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as a Windows command line: pairs of bytes are UTF-16 units, and the tail goes
  // on in UTF-8, as the Windows build converts it.
  std::u16string line;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    line.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  }
  checkCommandTail(line);
  const std::u16string_view tail = trimSpaces(commandTail(line));
  const std::string utf8 = utf8FromUtf16(tail);
  checkUtf8Tail(tail, utf8);
  if (!utf8.empty()) {
    checkArguments(utf8, windowsHost);
    checkWindowsPath(tail, utf8);
  }
  // Any bytes read as UTF-8 give UTF-16 that the conversion back keeps.
  const std::u16string units = utf16FromUtf8(bytes);
  require(utf16FromUtf8(utf8FromUtf16(units)) == units);

  // The bytes as a POSIX command tail, and as a Windows one already converted.
  const std::string_view trimmed = trimSpaces(bytes);
  require(!trimmed.starts_with(' ') && !trimmed.ends_with(' '));
  if (!trimmed.empty()) {
    checkArguments(trimmed, posixHost);
    checkArguments(trimmed, windowsHost);
  }
  checkWildcard(bytes);
  return 0;
}
