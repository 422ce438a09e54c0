#include "app/option_table.h"

#include <algorithm>

namespace {

std::string setListAll(Request& request, std::string_view) {
  request.options.listAll = true;
  return {};
}

std::string setHtml(Request& request, std::string_view) {
  request.options.htmlOutput = true;
  return {};
}

std::string setHtmlPage(Request& request, std::string_view) {
  request.options.htmlOutput = true;
  request.options.htmlPage = true;
  return {};
}

std::string setColours(Request& request, std::string_view value) {
  if (value == "auto") {
    request.colours = ColourChoice::automatic;
  } else if (value == "always") {
    request.colours = ColourChoice::always;
  } else if (value == "never") {
    request.colours = ColourChoice::never;
  } else {
    return "--color takes auto, always or never, not \"" + std::string(value) + "\"";
  }
  return {};
}

std::string readFrom(Request& request, std::string_view value) {
  if (value.empty()) return "--from needs a file, or - for standard input";
  request.list.given = true;
  request.list.file = value;
  return {};
}

std::string setNullSeparated(Request& request, std::string_view) {
  request.list.nullSeparated = true;
  return {};
}

std::string setListFormat(Request& request, std::string_view value) {
  if (value == "plain") {
    request.list.format = ListFormat::plain;
  } else if (value == "s3ls") {
    request.list.format = ListFormat::s3ls;
  } else if (value == "url") {
    request.list.format = ListFormat::url;
  } else {
    return "--from-format takes plain, s3ls or url, not \"" + std::string(value) + "\"";
  }
  return {};
}

// The command-line grammar checks the pattern for the host's separators.
std::string setMatch(Request& request, std::string_view value) {
  if (value.empty()) return "--match needs a pattern";
  request.list.pattern = value;
  return {};
}

std::string askForHelp(Request& request, std::string_view) {
  request.action = Request::Action::help;
  return {};
}

std::string askForVersion(Request& request, std::string_view) {
  if (request.action != Request::Action::help) request.action = Request::Action::version;
  return {};
}

constexpr OptionDefinition options[] = {
    {'a', "all", "", "list all sequences, complete ones too", setListAll},
    {'h', "html", "", "write the report as HTML, to redirect into a file", setHtml},
    {'\0', "html-page", "", "write the report as a complete HTML page", setHtmlPage},
    {'\0', "color", "WHEN", "colours: auto (on a terminal), always or never", setColours},
    {'\0', "from", "FILE", "check the paths FILE lists (- for standard input)", readFrom},
    {'0', "null", "", "the list's paths end with NUL (find -print0)", setNullSeparated},
    {'\0', "from-format", "FORMAT", "plain (a path a line), s3ls (aws s3 ls) or url",
     setListFormat},
    {'\0', "match", "PATTERN", "only the names of the list that match PATTERN", setMatch},
    {'\0', "help", "", "show this help and exit", askForHelp},
    {'V', "version", "", "show the version and exit", askForVersion},
};

}  // namespace

std::span<const OptionDefinition> optionTable() { return options; }

const OptionDefinition* findLongOption(std::string_view longName) {
  const auto found = std::find_if(std::begin(options), std::end(options),
                                  [&](const OptionDefinition& o) { return o.longName == longName; });
  return found == std::end(options) ? nullptr : found;
}

const OptionDefinition* findShortOption(char shortName) {
  if (shortName == '\0') return nullptr;
  const auto found = std::find_if(std::begin(options), std::end(options),
                                  [&](const OptionDefinition& o) { return o.shortName == shortName; });
  return found == std::end(options) ? nullptr : found;
}
