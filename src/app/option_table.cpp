/*
 * Turns the options of the command line into a Request: the table pairs each option's names and
 * help text with a function that writes its value into the request. A grammar looks an option up
 * with findLongOption or findShortOption and calls its apply, which answers an error text, or the
 * empty text once the value is stored. These functions see one option at a time, so conflictOf
 * judges the options together and needs a request to which they have all been applied. A refused
 * value leaves the request as it was.
 */
#include "app/option_table.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace {

std::string setListAll(Request& request, std::string_view) {
  request.options.listAll = true;
  return {};
}

std::string setSeriesView(Request& request, std::string_view) {
  request.answers.seriesView = true;
  return {};
}

std::string setHtml(Request& request, std::string_view) {
  request.options.htmlOutput = true;
  return {};
}

// A page is HTML output too, so both flags are set. conflictOf tests htmlOutput alone and thereby
// refuses a page beside an answer as well, naming it -h.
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

// Opens nothing: the name is only stored, and - is stored like any other. list.given is what
// conflictOf goes by when it refuses the options that need real folders.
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
  } else if (value == "s3inventory") {
    // The one format that conflictOf lets through together with --empty-missing.
    request.list.format = ListFormat::s3inventory;
  } else {
    return "--from-format takes plain, s3ls, url or s3inventory, not \"" + std::string(value) +
           "\"";
  }
  return {};
}

// The command-line grammar checks the pattern for the host's separators.
std::string setMatch(Request& request, std::string_view value) {
  if (value.empty()) return "--match needs a pattern";
  request.list.pattern = value;
  return {};
}

// The empty text is not a number, so a lone unit or a missing half of K/N is refused here.
bool isDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The value as a whole number from `least` to `most`: decimal digits only, no sign.
bool readWholeNumber(std::string_view text, int least, int most, int& value) {
  // from_chars would take a leading minus, so the digits are checked first. A number too large for
  // an int comes back as an error, not as a wrapped value. `value` may already be written when the
  // range check fails: use it only when the answer is true.
  if (!isDigits(text)) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= least &&
         value <= most;
}

// "K/N": shard K (from 0) of N.
std::string setShard(Request& request, std::string_view value) {
  const std::size_t slash = value.find('/');
  int index = 0;
  int count = 0;
  // The order of these tests matters. Without a slash, npos + 1 would wrap to 0 and read the whole
  // value as N. N is read before K because it sets K's upper limit: 7/8 passes, 8/8 doesn't, and
  // 3/0 fails on N already. A second slash, as in 1/2/3, stays in N and is no digit.
  if (slash == std::string_view::npos ||
      !readWholeNumber(value.substr(slash + 1), 1, std::numeric_limits<int>::max(), count) ||
      !readWholeNumber(value.substr(0, slash), 0, count - 1, index)) {
    return "--shard takes K/N, shard K (from 0 to N-1) of N, such as 0/8, not \"" +
           std::string(value) + "\"";
  }
  request.shard = {static_cast<std::uint64_t>(index), static_cast<std::uint64_t>(count)};
  return {};
}

// "512M": a number of bytes, or of KiB, MiB, GiB or TiB with K, M, G or T after it.
std::string setMemory(Request& request, std::string_view value) {
  std::uint64_t unit = 1;
  std::string_view digits = value;
  if (!digits.empty()) {
    const std::string_view units = "KMGT";
    // Clearing bit 0x20 makes an ASCII letter upper case, so 512m reads as 512M. A digit loses the
    // same bit, becomes a control character and is not found among the units.
    const std::size_t power = units.find(static_cast<char>(digits.back() & ~0x20));
    if (power != std::string_view::npos) {
      // The position in "KMGT" gives the power: K is 0 and shifts by 10, M is 1 and shifts by 20,
      // T is 3 and shifts by 40. So 512M becomes 512 * 1,048,576 = 536,870,912 bytes.
      unit = std::uint64_t{1} << (10 * (power + 1));
      digits.remove_suffix(1);
    }
  }
  std::uint64_t count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // The limit is divided by the unit before anything is multiplied, so count * unit stays within
  // 2^62 and can't overflow: with T, the count may be at most 2^22. A unit alone, such as M,
  // leaves no digits and is refused, and so is 0.
  if (!isDigits(digits) || error != std::errc() || end != digits.data() + digits.size() ||
      count == 0 || count > (std::uint64_t{1} << 62) / unit) {
    return "--memory takes a size such as 512M or 4G (bytes, or K, M, G, T), not \"" +
           std::string(value) + "\"";
  }
  request.list.memory = count * unit;
  return {};
}

std::string setRecursive(Request& request, std::string_view) {
  request.tree.recursive = true;
  return {};
}

std::string setFollow(Request& request, std::string_view) {
  request.tree.followLinks = true;
  return {};
}

// 0 is a real depth here. conflictOf takes 0 and above as given, so a request without the option
// must hold a negative depth.
std::string setMaxDepth(Request& request, std::string_view value) {
  int levels = 0;
  if (!readWholeNumber(value, 0, std::numeric_limits<int>::max(), levels)) {
    return "--max-depth takes a number of levels from 0 up, not \"" + std::string(value) + "\"";
  }
  request.tree.maxDepth = levels;
  return {};
}

// The count starts at 1 because conflictOf reads 0 threads as the option not being given.
std::string setJobs(Request& request, std::string_view value) {
  int threads = 0;
  if (!readWholeNumber(value, 1, static_cast<int>(TreeRequest::mostThreads), threads)) {
    return "--jobs takes a number of threads from 1 to " +
           std::to_string(TreeRequest::mostThreads) + ", not \"" + std::string(value) + "\"";
  }
  request.tree.threads = static_cast<unsigned>(threads);
  return {};
}

// The report has no option of its own and gets the empty text. The callers ask only once they know
// the form is another one.
const char* answerOption(Answers::Form form) {
  switch (form) {
    case Answers::Form::missingNames:
      return "--missing";
    case Answers::Form::json:
      return "--json";
    case Answers::Form::frames:
      return "--frames";
    case Answers::Form::report:
      break;
  }
  return "";
}

// One answer replaces the report; a second is refused, named in the order of the table.
std::string setAnswer(Request& request, Answers::Form form) {
  const Answers::Form earlier = request.answers.form;
  // Giving the same answer twice is no conflict.
  if (earlier != Answers::Form::report && earlier != form) {
    // The enumerators are compared so that --json --frames and --frames --json get the same
    // message; their order in Answers::Form decides which is named first.
    const bool inOrder = earlier < form;
    return std::string(answerOption(inOrder ? earlier : form)) + " and " +
           answerOption(inOrder ? form : earlier) + " can't be combined: choose one answer";
  }
  request.answers.form = form;
  return {};
}

std::string setMissingNames(Request& request, std::string_view) {
  return setAnswer(request, Answers::Form::missingNames);
}

std::string setJson(Request& request, std::string_view) {
  return setAnswer(request, Answers::Form::json);
}

std::string setFrames(Request& request, std::string_view) {
  return setAnswer(request, Answers::Form::frames);
}

std::string setPatternStyle(Request& request, std::string_view value) {
  if (value == "hash") {
    request.answers.patternStyle = PatternStyle::hash;
  } else if (value == "printf") {
    request.answers.patternStyle = PatternStyle::printf;
  } else if (value == "at") {
    request.answers.patternStyle = PatternStyle::at;
  } else {
    return "--pattern-style takes hash, printf or at, not \"" + std::string(value) + "\"";
  }
  return {};
}

// Not a form, so setAnswer doesn't see it: --check can go with the report or with any one answer.
std::string setCheck(Request& request, std::string_view) {
  request.answers.check = true;
  return {};
}

// Parses into a local list and moves it into the request only on success. The choice of message
// below depends on the wording of readFrameList's problems: whoever rewords those must change the
// comparisons here too.
std::string setExpect(Request& request, std::string_view value) {
  FrameList frames;
  const std::string problem = readFrameList(value, frames);
  if (problem.empty()) {
    request.answers.expect.frames = std::move(frames);
    return {};
  }
  // Without a comma the value is a single term, which can be described as a plain range.
  const bool oneTerm = value.find(',') == std::string_view::npos;
  if (problem.starts_with("not a frame") || problem == "an empty frame list") {
    // What looks like a range alone keeps the words it always had.
    if (oneTerm && value.find('x') == std::string_view::npos) {
      return "--expect takes FIRST-LAST, two numbers such as 1001-1100, not \"" +
             std::string(value) + "\"";
    }
    return "--expect takes a frame list such as 1001-1050,1060-1100 or 1001-1099x2, not \"" +
           std::string(value) + "\": " + problem;
  }
  // For a single range the value itself shows where the problem is, so whatever the problem says
  // before these words is dropped.
  if (oneTerm && problem.ends_with("the first number is larger than the last")) {
    return "--expect " + std::string(value) + ": the first number is larger than the last";
  }
  return "--expect " + std::string(value) + ": " + problem;
}

// stepGiven is kept beside the step because 1 is a valid step: the number alone couldn't tell
// conflictOf that the option was used.
std::string setStep(Request& request, std::string_view value) {
  int step = 0;
  if (!readWholeNumber(value, 1, static_cast<int>(largestStep), step)) {
    return "--step takes a number from 1 to " + std::to_string(largestStep) + ", not \"" +
           std::string(value) + "\"";
  }
  request.answers.expect.step = step;
  request.answers.stepGiven = true;
  return {};
}

std::string setEmptyMissing(Request& request, std::string_view) {
  request.answers.emptyMissing = true;
  return {};
}

std::string setQuiet(Request& request, std::string_view) {
  request.quiet = true;
  return {};
}

// A duration: a decimal number ("90", "0.2", "1.5") and a unit, s (the unit when none is
// given), m or h; at most a year, to the millisecond.
bool readDuration(std::string_view text, std::chrono::milliseconds& duration) {
  // The scale is the number of milliseconds in one unit. Only one unit letter is taken off the
  // end, so 1h30m leaves 1h30, which fails the digit check below.
  double scale = 1000;
  if (text.ends_with('s')) {
    text.remove_suffix(1);
  } else if (text.ends_with('m')) {
    scale = 60'000;
    text.remove_suffix(1);
  } else if (text.ends_with('h')) {
    scale = 3'600'000;
    text.remove_suffix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  // Digits are needed on both sides of a point: .5 and 5. are both refused.
  if (whole.empty() || !isDigits(whole) ||
      (point != std::string_view::npos && !isDigits(fraction))) {
    return false;
  }
  // Counts digits, leading zeros too. Nine are enough for a year in seconds (31,622,400) and keep
  // the sum small.
  if (whole.size() > 9) return false;
  double value = 0;
  for (const char c : whole) value = value * 10 + (c - '0');
  double place = 0.1;
  // Fraction digits after the ninth are left out of the sum, though they had to be digits to get
  // here.
  for (const char c : fraction.substr(0, std::min<std::size_t>(fraction.size(), 9))) {
    value += (c - '0') * place;
    place /= 10;
  }
  const double milliseconds = value * scale;
  // 366 days, which is 31,622,400,000 ms: 8784h is still accepted, 8785h isn't. The number doesn't
  // fit 32 bits, hence the 64-bit cast below.
  constexpr double year = 366.0 * 24 * 3'600'000;
  if (milliseconds > year) return false;
  // The cast drops the fraction, so adding 0.5 rounds to the nearest millisecond: 1.5m gives
  // 90,000 ms, while 0.0004 gives 0.
  duration = std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds + 0.5));
  return true;
}

std::string setWatch(Request& request, std::string_view) {
  request.watch.given = true;
  return {};
}

std::string setInterval(Request& request, std::string_view value) {
  std::chrono::milliseconds interval{};
  // Shorter than a tenth of a second, reading the folders again would keep a core busy.
  if (!readDuration(value, interval) || (interval.count() > 0 && interval.count() < 100)) {
    return "--interval takes seconds from 0.1 (5, 0.5) or a duration (90s, 2m), 0 for never, "
           "not \"" +
           std::string(value) + "\"";
  }
  // An interval of 0 is stored like any other and still counts as given, so conflictOf refuses it
  // too without --watch.
  request.watch.interval = interval;
  return {};
}

std::string setTimeout(Request& request, std::string_view value) {
  std::chrono::milliseconds timeout{};
  // Tested after rounding, so a duration under half a millisecond is refused along with 0.
  if (!readDuration(value, timeout) || timeout.count() == 0) {
    return "--timeout takes a duration above 0 (90s, 20m, 2h, 0.5), not \"" + std::string(value) +
           "\"";
  }
  request.watch.timeout = timeout;
  return {};
}

std::string askForHelp(Request& request, std::string_view) {
  request.action = Request::Action::help;
  return {};
}

std::string askForVersion(Request& request, std::string_view) {
  // Help wins in either order: askForHelp overwrites a version request, and a version request
  // doesn't overwrite help.
  if (request.action != Request::Action::help) request.action = Request::Action::version;
  return {};
}

// The lookups return the first match, so long names and short names must each stay unique. '\0'
// marks an option without a short name; --null has the digit '0', which is a different character.
// -h is --html, so --help has no short form.
constexpr OptionDefinition options[] = {
    {'s', "series", "", "show the series with their files' own names", setSeriesView},
    {'a', "all", "", "list all sequences, complete ones too", setListAll},
    {'h', "html", "", "write the report as HTML, to redirect into a file", setHtml},
    {'\0', "html-page", "", "write the report as a complete HTML page", setHtmlPage},
    {'r', "recursive", "", "check every folder below each folder too", setRecursive},
    {'L', "follow", "", "with -r: walk into links to folders as well", setFollow},
    {'\0', "max-depth", "N", "with -r: at most N levels below each folder", setMaxDepth},
    {'j', "jobs", "N", "with -r: read folders on N threads", setJobs},
    {'\0', "shard", "K/N", "answer only the folders of shard K (0 to N-1) of N", setShard},
    {'\0', "missing", "", "write the names of the missing files, one per line", setMissingNames},
    {'\0', "json", "", "write the series and their gaps as JSON Lines", setJson},
    {'\0', "frames", "", "write each series' pattern and its missing frames", setFrames},
    {'\0', "pattern-style", "STYLE", "with --frames: hash (####), printf (%04d) or at",
     setPatternStyle},
    {'\0', "check", "", "exit with 3 when a series misses a file", setCheck},
    {'\0', "expect", "FRAMES", "the numbers every series should hold (1001-1100x2)", setExpect},
    {'\0', "step", "N", "every series holds every Nth number from its first", setStep},
    {'\0', "empty-missing", "", "count files of zero bytes as missing", setEmptyMissing},
    {'\0', "watch", "", "follow the folders until every series is complete", setWatch},
    {'\0', "interval", "SECONDS", "with --watch: read the folders again this often", setInterval},
    {'\0', "timeout", "DURATION", "with --watch: end after DURATION at the latest", setTimeout},
    {'\0', "color", "WHEN", "colours: auto (on a terminal), always or never", setColours},
    {'\0', "from", "FILE", "check the paths FILE lists (- for standard input)", readFrom},
    {'0', "null", "", "the list's paths end with NUL (find -print0)", setNullSeparated},
    {'\0', "from-format", "FORMAT", "plain (a path a line), s3ls, url or s3inventory",
     setListFormat},
    {'\0', "match", "PATTERN", "only the names of the list that match PATTERN", setMatch},
    {'\0', "memory", "SIZE", "the memory a list's names may take (512M, 4G)", setMemory},
    {'q', "quiet", "", "no progress line while folders are read", setQuiet},
    {'\0', "help", "", "show this help and exit", askForHelp},
    {'V', "version", "", "show the version and exit", askForVersion},
};

}  // namespace

// Only the first conflict found is told, so the order of the checks decides the message, and later
// checks may rely on what earlier ones have refused.
std::string conflictOf(const Request& request) {
  const Answers& answers = request.answers;
  if (answers.form != Answers::Form::report) {
    const std::string replaces =
        std::string(answerOption(answers.form)) + " replaces the report: it can't be combined with ";
    if (request.options.htmlOutput) return replaces + "-h";
    // -a gives --frames the complete series too.
    if (request.options.listAll && answers.form != Answers::Form::frames) return replaces + "-a";
    if (answers.seriesView) return replaces + "--series";
  }
  if (answers.patternStyle && answers.form != Answers::Form::frames) {
    return "--pattern-style chooses how --frames writes a series' pattern: it needs --frames";
  }
  const bool expects = !answers.expect.frames.empty();
  // A frame list carries its own step, so a second one from --step could contradict it.
  if (expects && answers.stepGiven) {
    return "--step goes without --expect: give the step in the frame list (1001-1100x2)";
  }
  // A list names files that may not be there to ask; an S3 Inventory report gives their sizes.
  if (request.list.given && answers.emptyMissing &&
      request.list.format != ListFormat::s3inventory) {
    return "--empty-missing asks the files for their sizes: a list (--from) has none to ask";
  }
  const bool steps = answers.stepGiven;
  // The message names one option, --expect first. --expect and --step can't both be set here, as
  // that pair was refused above, so testing `steps` alone picks the right list of answers.
  if (!answers.readsSeries() && (expects || steps || answers.emptyMissing)) {
    return std::string(expects ? "--expect" : steps ? "--step" : "--empty-missing") +
           (steps ? " changes what --missing, --json, --frames and --check answer"
                   : " changes what --missing, --json and --check answer") +
           "; the report shows the files as they are";
  }
  // The options of a tree walk would change nothing without one; a list's folders are not
  // walked, only ordered as a walk orders them.
  const TreeRequest& tree = request.tree;
  // A negative depth and 0 threads mean not given. --recursive itself is not refused with a list.
  if (request.list.given && (tree.followLinks || tree.maxDepth >= 0 || tree.threads != 0)) {
    const char* walking = tree.followLinks ? "--follow" : tree.maxDepth >= 0 ? "--max-depth" : "--jobs";
    return std::string(walking) + " walks the file system: a list (--from) gives its folders, "
                                  "none is walked";
  }
  if (!request.shard.isWhole() && !tree.recursive && !request.list.given) {
    return "--shard shares out the folders of a tree (-r) or a list (--from)";
  }
  const WatchRequest& watch = request.watch;
  if (watch.given && request.list.given) {
    return "--watch follows folders as they change: a list (--from) doesn't change";
  }
  // Without --watch, even a valid interval or timeout would have nothing to act on.
  if (!watch.given) {
    if (watch.interval) return "--interval works only with --watch";
    if (watch.timeout) return "--timeout works only with --watch";
  }
  // A list with one of these three options was refused above, so the advice to add --recursive
  // reaches only runs on folders.
  if (!tree.recursive) {
    if (tree.followLinks) return "--follow works only with --recursive";
    if (tree.maxDepth >= 0) return "--max-depth works only with --recursive";
    if (tree.threads != 0) return "--jobs works only with --recursive";
  }
  return {};
}

// The table has static storage: the span, and the pointers the lookups return, stay valid for the
// whole run and are not to be freed.
std::span<const OptionDefinition> optionTable() { return options; }

// Takes the name without its dashes and compares it whole: an abbreviation or another case finds
// nothing.
const OptionDefinition* findLongOption(std::string_view longName) {
  const auto found = std::find_if(std::begin(options), std::end(options),
                                  [&](const OptionDefinition& o) { return o.longName == longName; });
  return found == std::end(options) ? nullptr : found;
}

const OptionDefinition* findShortOption(char shortName) {
  // Without this, '\0' would match the first option that has no short name, --html-page.
  if (shortName == '\0') return nullptr;
  const auto found = std::find_if(std::begin(options), std::end(options),
                                  [&](const OptionDefinition& o) { return o.shortName == shortName; });
  return found == std::end(options) ? nullptr : found;
}
