#include "app/option_table.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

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

// The value as a whole number from `least` to `most`: decimal digits only, no sign.
bool readWholeNumber(std::string_view text, int least, int most, int& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= least &&
         value <= most;
}

std::string setRecursive(Request& request, std::string_view) {
  request.tree.recursive = true;
  return {};
}

std::string setFollow(Request& request, std::string_view) {
  request.tree.followLinks = true;
  return {};
}

std::string setMaxDepth(Request& request, std::string_view value) {
  int levels = 0;
  if (!readWholeNumber(value, 0, std::numeric_limits<int>::max(), levels)) {
    return "--max-depth takes a number of levels from 0 up, not \"" + std::string(value) + "\"";
  }
  request.tree.maxDepth = levels;
  return {};
}

std::string setJobs(Request& request, std::string_view value) {
  int threads = 0;
  if (!readWholeNumber(value, 1, static_cast<int>(TreeRequest::mostThreads), threads)) {
    return "--jobs takes a number of threads from 1 to " +
           std::to_string(TreeRequest::mostThreads) + ", not \"" + std::string(value) + "\"";
  }
  request.tree.threads = static_cast<unsigned>(threads);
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
    {'r', "recursive", "", "check every folder below each folder too", setRecursive},
    {'L', "follow", "", "with -r: walk into links to folders as well", setFollow},
    {'\0', "max-depth", "N", "with -r: at most N levels below each folder", setMaxDepth},
    {'j', "jobs", "N", "with -r: read folders on N threads (default: the cores)", setJobs},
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
