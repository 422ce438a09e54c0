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
