// Fuzz target: the name set, the gap scan and the rendering, from a list of names to the
// bytes and colours written, with each of the four option combinations, as a folder's report
// and as a folder of a tree (its lines alone). The output is read back and checked against a
// model of the report built here from the names alone, and so are the tree's counts. The
// HTML page of the names holds the text of their HTML report, with its strips and ids. Each
// depth's report scanned in pieces (2 to 8 as the second byte chooses, and one per name) is the
// report of one scan.
//
// Input: the first byte chooses the prefix folding, the folder part, whether a key is pressed
// (at the poll given by the second byte) and whether the names are wide; the rest is split at
// "\n" into names. Wide names are UTF-16 (pairs of bytes), converted to UTF-8 as the Windows
// listing does, and ordered as the Windows build orders them in code page 1252.
//
// The same names also go through a list of paths (--from), as lines with LF, CR LF or NUL
// ends that the list reader gets in pieces (the first byte's high bits choose): the report of
// the list's folder must be the report of the names, byte for byte.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/depth_names.h"
#include "analysis/depth_pieces.h"
#include "console/console.h"
#include "listing/listing.h"
#include "listing/path_list.h"
#include "decimal_text.h"
#include "report/frame_strip.h"
#include "report/options.h"
#include "report/page_summary.h"
#include "report/render.h"
#include "support/code_page_1252.h"
#include "support/recording_console.h"
#include "console/wide_text.h"

namespace {

// A failed check names its line, so a crash found in CI is found in the source at once.
void require(bool condition, unsigned line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "check failed at line %u of %s\n", line, __FILE__);
  std::abort();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// ---- Names, seen without the tool's own digit-run code ----

struct RunAt {
  bool found = false;
  std::string_view prefix;
  std::string_view run;
  std::string_view rest;
};

RunAt runAt(std::string_view name, int depth) {
  int counter = 0;
  for (std::size_t i = 0; i < name.size();) {
    if (!isDigit(name[i])) {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < name.size() && isDigit(name[i])) ++i;
    if (++counter == depth) {
      return {true, name.substr(0, begin), name.substr(begin, i - begin), name.substr(i)};
    }
  }
  return {};
}

int runCount(std::string_view name) {
  int count = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (isDigit(name[i]) && (i == 0 || !isDigit(name[i - 1]))) ++count;
  }
  return count;
}

// The name with every run written without leading zeros: padding must not change it.
std::string canonical(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    if (!isDigit(name[i])) {
      out.push_back(name[i++]);
      continue;
    }
    const std::size_t begin = i;
    while (i < name.size() && isDigit(name[i])) ++i;
    out += decimal::withoutLeadingZeros(name.substr(begin, i - begin));
  }
  return out;
}

// The name as the sort sees it: a to z upper-cased, and the seven letters the sequence
// prefixes fold (in code page 437, or as the second byte of their UTF-8 form).
std::string foldedForOrder(std::string_view name, PrefixFolding folding) {
  static constexpr unsigned char codePage437[][2] = {
      {129, 154}, {130, 144}, {132, 142}, {134, 143}, {135, 128}, {148, 153}, {164, 165}};
  static constexpr unsigned char utf8Second[][2] = {{0xBC, 0x9C}, {0xA9, 0x89}, {0xA4, 0x84},
                                                    {0xA5, 0x85}, {0xA7, 0x87}, {0xB6, 0x96},
                                                    {0xB1, 0x91}};
  std::string folded(name);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte >= 'a' && byte <= 'z') folded[i] = static_cast<char>(byte - 'a' + 'A');
    const bool utf8 = folding == PrefixFolding::utf8;
    if (utf8 && (i == 0 || static_cast<unsigned char>(name[i - 1]) != 0xC3)) continue;
    for (const auto& pair : utf8 ? utf8Second : codePage437) {
      if (byte == pair[0]) folded[i] = static_cast<char>(pair[1]);
    }
  }
  return folded;
}

// The name as the sort sees it under the code page order, character by character: a to z and
// the seven letters upper-cased, then a character of the code page as 0xC1, its byte and a 0
// for a third byte of UTF-8, any other character as its UTF-8 bytes. For names that are UTF-8.
std::string keyInCodePage(std::string_view name, const CodePageCharacters& codePage) {
  std::string key;
  for (std::size_t i = 0; i < name.size();) {
    const Utf8Character character = utf8CharacterAt(name, i);
    std::string bytes(name.substr(i, character.length));
    i += character.length;
    char32_t code = character.code;
    if ((code >= 'a' && code <= 'z') || code == 0xFC || code == 0xE9 || code == 0xE4 ||
        code == 0xE5 || code == 0xE7 || code == 0xF6 || code == 0xF1) {
      code -= 0x20;
      // One byte, or the second of two: either way the last one moves by as much.
      bytes.back() = static_cast<char>(bytes.back() - 0x20);
    }
    std::size_t byte = 0;
    while (byte < codePage.size() && (code < 0x80 || codePage[byte] != code)) ++byte;
    if (byte == codePage.size()) {
      key += bytes;
      continue;
    }
    key += '\xC1';
    key += static_cast<char>(128 + byte);
    if (bytes.size() == 3) key += '\0';
  }
  return key;
}

// The order of the names as the run sorted them.
std::string orderKey(std::string_view name, PrefixFolding folding, bool wide) {
  return wide ? keyInCodePage(name, codePage1252()) : foldedForOrder(name, folding);
}

// ---- What the output holds: lines of coloured pieces ----

struct Piece {
  int colour;
  std::string text;
  bool operator==(const Piece&) const = default;
};

struct Line {
  std::vector<Piece> pieces;  // empty pieces left out
  bool breakTag = false;      // HTML: "<br>" stood before its line end
  std::string text() const {
    std::string all;
    for (const Piece& piece : pieces) all += piece.text;
    return all;
  }
};

// Text with colour changes at byte positions, and the positions of "<br>" tags.
struct Written {
  std::string text;
  std::vector<ColourChange> colours;
  std::vector<std::size_t> breakTags;
};

std::vector<Line> splitLines(const Written& written, int startColour) {
  std::vector<Line> lines;
  Line line;
  Piece piece{startColour, ""};
  std::size_t change = 0;
  auto endPiece = [&] {
    if (!piece.text.empty()) line.pieces.push_back(piece);
    piece.text.clear();
  };
  for (std::size_t i = 0; i <= written.text.size();) {
    while (change < written.colours.size() && written.colours[change].position == i) {
      endPiece();
      piece.colour = written.colours[change++].colour;
    }
    if (i == written.text.size()) break;
    if (written.text.compare(i, 2, "\r\n") == 0) {
      endPiece();
      line.breakTag = std::binary_search(written.breakTags.begin(), written.breakTags.end(), i);
      lines.push_back(std::move(line));
      line = Line{};
      i += 2;
      continue;
    }
    piece.text.push_back(written.text[i++]);
  }
  endPiece();
  require(change == written.colours.size());
  // Whatever follows the last line end may only be colour changes.
  require(line.pieces.empty());
  return lines;
}

struct SpanStyle {
  std::string_view tag;
  int colour;
};

constexpr SpanStyle spanStyles[] = {
    {"</span><span style='color:black;font-weight:bold'>", COLOUR_BRIGHT_WHITE},
    {"</span><span style='color:black'>", COLOUR_LIGHT_GREY},
    {"</span><span style='color:red'>", COLOUR_BRIGHT_RED},
    {"</span><span style='color:green'>", COLOUR_BRIGHT_GREEN},
    {"</span><span style='color:orange'>", COLOUR_YELLOW},
};

// Reads the HTML body back into text and colour changes. Every "<" must start a span
// boundary or a "<br>" before a line end, and every "&" an entity: a name's "<" or "&" that
// reached the output as it is fails here.
Written readHtml(std::string_view html) {
  Written written;
  for (std::size_t i = 0; i < html.size();) {
    const char c = html[i];
    if (c == '<') {
      bool known = false;
      for (const SpanStyle& style : spanStyles) {
        if (html.substr(i).starts_with(style.tag)) {
          written.colours.push_back({written.text.size(), style.colour});
          i += style.tag.size();
          known = true;
          break;
        }
      }
      if (known) continue;
      require(html.substr(i).starts_with("<br>\r\n"));
      written.breakTags.push_back(written.text.size());
      i += 4;
    } else if (c == '&') {
      const std::string_view rest = html.substr(i);
      if (rest.starts_with("&amp;")) {
        written.text += '&';
        i += 5;
      } else if (rest.starts_with("&lt;")) {
        written.text += '<';
        i += 4;
      } else {
        require(rest.starts_with("&gt;"));
        written.text += '>';
        i += 4;
      }
    } else {
      require(c != '>');
      written.text += c;
      ++i;
    }
  }
  return written;
}

// Spans are balanced and never nested: each boundary closes the span before it.
void checkSpans(std::string_view html, bool stopped) {
  int open = 0;
  for (std::size_t i = html.find('<'); i != std::string_view::npos; i = html.find('<', i + 1)) {
    if (html.substr(i).starts_with("<span")) ++open;
    if (html.substr(i).starts_with("</span>")) --open;
    require(open == 0 || open == 1);
  }
  require(open == (stopped ? 1 : 0));
}

// ---- The model of one depth ----

struct Sequence {
  std::string_view prefix;            // of its first name
  std::vector<std::string_view> runs; // in list order
  std::string_view rest;              // of its last name
};

struct DepthModel {
  bool skipped = false;
  std::size_t notTakingPart = 0;
  std::vector<Sequence> sequences;
};

DepthModel modelDepth(const NameList& names, int depth, PrefixFolding folding) {
  DepthModel model;
  std::vector<RunAt> seen;
  bool previousTookPart = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const RunAt run = runAt(names[i], depth);
    if (!run.found) {
      ++model.notTakingPart;
    } else {
      seen.push_back(run);
      if (!previousTookPart || !prefixesEqual(run.prefix, model.sequences.back().prefix, folding)) {
        model.sequences.push_back({run.prefix, {}, {}});
      }
      model.sequences.back().runs.push_back(run.run);
      model.sequences.back().rest = run.rest;
    }
    previousTookPart = run.found;
  }
  model.skipped = seen.empty() || (prefixesEqual(seen.front().prefix, seen.back().prefix, folding) &&
                                   seen.front().run == seen.back().run);
  return model;
}

bool isMonotonic(const Sequence& sequence) {
  return std::is_sorted(sequence.runs.begin(), sequence.runs.end());
}

bool isComplete(const Sequence& sequence) {
  for (std::size_t i = 1; i < sequence.runs.size(); ++i) {
    if (sequence.runs[i] != sequence.runs[i - 1] && sequence.runs[i] != decimal::next(sequence.runs[i - 1])) {
      return false;
    }
  }
  return true;
}

// The line of a sequence whose numbers rise: present runs bright, gaps red, the count last.
std::vector<Piece> expectedLine(const Sequence& sequence, std::string_view folderPart) {
  std::vector<Piece> pieces = {{COLOUR_LIGHT_GREY, std::string(folderPart) + std::string(sequence.prefix)}};
  std::vector<std::string_view> numbers = sequence.runs;
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::string missing = "0";
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const bool runEnds = i + 1 == numbers.size() || numbers[i + 1] != decimal::next(numbers[i]);
    if (!runEnds) continue;
    std::string present(numbers[runStart]);
    if (i > runStart) present += ".." + std::string(numbers[i]);
    pieces.push_back({COLOUR_BRIGHT_WHITE, present});
    if (i + 1 < numbers.size()) {
      const std::string gapFirst = decimal::next(numbers[i]);
      const std::string gapSize = decimal::subtract(numbers[i + 1], gapFirst);
      std::string gap = "[" + gapFirst;
      if (gapSize != "1") {
        const std::string gapLast = decimal::subtract(numbers[i + 1], "1");
        gap += "-" + std::string(gapLast.size() < gapFirst.size()
                                     ? std::string(gapFirst.size() - gapLast.size(), '0') + gapLast
                                     : gapLast);
      }
      pieces.push_back({COLOUR_BRIGHT_RED, gap + "]"});
      missing = decimal::add(missing, gapSize);
    }
    runStart = i + 1;
  }
  pieces.push_back({COLOUR_LIGHT_GREY, std::string(sequence.rest)});
  const std::string span =
      decimal::add(decimal::subtract(numbers.back(), numbers.front()), "1");
  if (missing == "0") {
    pieces.push_back({COLOUR_BRIGHT_GREEN, "  (" + span + " elements)"});
  } else {
    pieces.push_back({COLOUR_YELLOW, "  (" + missing + "/" + span + " missing)"});
  }
  std::erase_if(pieces, [](const Piece& piece) { return piece.text.empty(); });
  return pieces;
}

// The missing numbers of a line's count "  (M/N missing)"; "0" for "  (N elements)".
std::string missingOf(const Line& line) {
  const std::string_view count = line.pieces.back().text;
  if (!count.ends_with(" missing)")) return "0";
  return std::string(count.substr(3, count.find('/') - 3));
}

std::size_t gapsIn(const Line& line) {
  return static_cast<std::size_t>(std::count_if(line.pieces.begin(), line.pieces.end(), [](const Piece& p) {
    return p.colour == COLOUR_BRIGHT_RED;
  }));
}

// ---- One run of the pipeline ----

struct Setup {
  PrefixFolding folding;
  bool wide;  // the names came as UTF-16, and the code page order is in use
  std::string folderPart;
  std::size_t keyAtPoll;
  Options options;
};

// The pipeline from the name list to the end of the output, as the tool runs it: a folder's
// report, framed by its totals line, or a tree's folder, framed as a tree frames its lines.
// Answers the depth count of the name set.
int runPipeline(NameList& names, const Setup& setup, SequenceTally& tally,
                PageSummary* page = nullptr) {
  resetRecording();
  recording().keyAtPoll = setup.keyAtPoll;
  setTextColour(COLOUR_LIGHT_GREY);
  const bool tree = setup.options.linesOnly;
  const int maxDepth = tree ? buildNameSet(names, setup.folding)
                            : prepareNames(names, setup.options, setup.folding);
  if (maxDepth == 0) return 0;
  if (tree && setup.options.htmlOutput) writeText("<span style='color:black'>");
  DepthContext context{maxDepth, setup.folderPart, setup.options, setup.folding, &tally};
  if (page != nullptr) {
    page->startTable(setup.folderPart, tree);
    context.page = page;
    context.pageFolder = page->addFolder(names.size());
  }
  if (reportDepths(names, context) == DepthOutcome::stopped) return maxDepth;
  if (setup.options.htmlOutput) {
    writeText("</span>");
  } else {
    setTextColour(COLOUR_LIGHT_GREY);
  }
  return maxDepth;
}

void checkRun(const std::vector<std::string_view>& listed, const Setup& setup) {
  NameList names;
  for (std::string_view name : listed) names.add(name);
  SequenceTally tally;
  const int maxDepth = runPipeline(names, setup, tally);
  const bool tree = setup.options.linesOnly;
  const Recording& written = recording();
  const bool html = setup.options.htmlOutput;

  std::vector<std::string> withDigits;
  int deepest = 0;
  for (std::string_view name : listed) {
    if (runCount(name) == 0) continue;
    withDigits.push_back(canonical(name));
    deepest = std::max(deepest, runCount(name));
  }
  require(maxDepth == deepest);
  if (maxDepth == 0) {
    require(written.report.bytes.empty());  // the caller writes the message
    return;
  }

  // The name set: the same names with their numbers padded to one width per depth, sorted.
  require(names.size() == withDigits.size());
  std::vector<std::string> padded;
  for (std::size_t i = 0; i < names.size(); ++i) {
    padded.push_back(canonical(names[i]));
    if (i > 0) {
      require(orderKey(names[i - 1], setup.folding, setup.wide) <=
              orderKey(names[i], setup.folding, setup.wide));
    }
  }
  std::sort(padded.begin(), padded.end());
  std::sort(withDigits.begin(), withDigits.end());
  require(padded == withDigits);
  // Every run of a depth has that depth's width: the most significant digits of its runs.
  for (int depth = 1; depth <= maxDepth; ++depth) {
    std::size_t width = 1;
    for (std::string_view name : listed) {
      const RunAt run = runAt(name, depth);
      if (run.found) width = std::max(width, decimal::withoutLeadingZeros(run.run).size());
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      const RunAt run = runAt(names[i], depth);
      require(!run.found || run.run.size() == width);
    }
  }

  // The frame: the totals line, the HTML opening, and at the end "</span>" or the key's "^C".
  // A tree's folder has the HTML opening alone.
  std::string totals;
  if (!tree) {
    totals = std::to_string(withDigits.size()) + " FILES BELONGING TO ONE OR MORE SEQUENCES";
    if (maxDepth >= 2) totals += " IN " + std::to_string(maxDepth) + " DEPTHS";
    totals += "\r\n";
  }
  if (html) totals += tree ? "<span style='color:black'>" : "<br><span style='color:black'>\r\n";
  require(std::string_view(written.report.bytes).starts_with(totals));
  const bool stopped = setup.keyAtPoll > 0 && written.polls >= setup.keyAtPoll;
  if (stopped) require(written.polls == setup.keyAtPoll);
  std::string_view body = std::string_view(written.report.bytes).substr(totals.size());
  if (html) {
    checkSpans(written.report.bytes, stopped);
    if (!stopped) {
      require(body.ends_with("</span>"));
      body.remove_suffix(7);
    }
  }

  Written parsed;
  if (html) {
    parsed = readHtml(body);
    // In HTML mode colours travel as spans only: the console gets no change but the first
    // one and the one before "^C".
    for (const ColourChange& change : written.report.colours) require(change.colour == COLOUR_LIGHT_GREY);
  } else {
    parsed.text = std::string(body);
    for (const ColourChange& change : written.report.colours) {
      if (change.position < totals.size()) {
        require(change.colour == COLOUR_LIGHT_GREY);
      } else {
        parsed.colours.push_back({change.position - totals.size(), change.colour});
      }
    }
  }
  const std::vector<Line> lines = splitLines(parsed, COLOUR_LIGHT_GREY);

  std::size_t at = 0;
  std::size_t expectedPolls = 0;
  std::uint64_t sequencesCounted = 0;
  std::string missingShown = "0";  // complete sequences, not shown without -a, miss none
  bool sawStop = false;
  for (int depth = 1; depth <= maxDepth && !sawStop; ++depth) {
    if (stopped && at + 1 == lines.size() && lines[at].text() == "^C") {
      require(!lines[at].breakTag);
      sawStop = true;
      break;
    }
    const DepthModel model = modelDepth(names, depth, setup.folding);
    if (model.skipped) continue;
    // A poll at each step of the depth's names: a carried depth holds only the names that take
    // part in it.
    expectedPolls += model.sequences.size() + (depth < carriedFromDepth ? model.notTakingPart : 0);
    sequencesCounted += model.sequences.size();
    std::vector<const Sequence*> shown;
    for (const Sequence& sequence : model.sequences) {
      if (setup.options.listAll || !isComplete(sequence)) shown.push_back(&sequence);
    }
    if (shown.empty()) continue;

    const std::size_t k = model.sequences.size();
    if (tree) {
      // The lines alone: no header, no empty line after them.
      for (const Sequence* sequence : shown) {
        require(at < lines.size() && lines[at].breakTag == html);
        require(isMonotonic(*sequence));
        require(lines[at].pieces == expectedLine(*sequence, setup.folderPart));
        expectedPolls += gapsIn(lines[at]);
        missingShown = decimal::add(missingShown, missingOf(lines[at]));
        ++at;
      }
      continue;
    }
    std::string header = "- " + std::to_string(k) + (k > 1 ? " sequences" : " sequence");
    if (maxDepth > 1) header += " at depth " + std::to_string(depth);
    header += ":   ";
    const std::vector<Piece> headerPieces = {
        {COLOUR_LIGHT_GREY, header}, {COLOUR_BRIGHT_RED, "[red]"}, {COLOUR_LIGHT_GREY, "=missing"}};
    require(at < lines.size() && lines[at].pieces == headerPieces && lines[at].breakTag == html);
    ++at;
    for (const Sequence* sequence : shown) {
      require(at < lines.size() && lines[at].breakTag == html);
      // The sort keeps a sequence's numbers in order, whatever the case of its letters.
      require(isMonotonic(*sequence));
      require(lines[at].pieces == expectedLine(*sequence, setup.folderPart));
      expectedPolls += gapsIn(lines[at]);
      missingShown = decimal::add(missingShown, missingOf(lines[at]));
      ++at;
    }
    require(at < lines.size() && lines[at].pieces.empty() && !lines[at].breakTag);
    ++at;
  }
  if (stopped && !sawStop) {
    require(at + 1 == lines.size() && lines[at].text() == "^C" && !lines[at].breakTag);
    sawStop = true;
  }
  require(at + (sawStop ? 1 : 0) == lines.size());
  require(sawStop == stopped);
  if (stopped) return;
  require(written.polls == expectedPolls);
  // What a tree's summary counts: every sequence of the depths reported, and their gaps.
  require(tally.sequences == sequencesCounted);
  require(numberText(tally.missing) == missingShown);
}

// ---- The page ----

// The text of HTML: what is outside its tags, entities left as they are.
std::string textOf(std::string_view html) {
  std::string text;
  bool inTag = false;
  for (const char c : html) {
    if (c == '<') inTag = true;
    if (!inTag) text += c;
    if (c == '>') inTag = false;
  }
  return text;
}

// The page's additions to the HTML of the same report: strips after line ends, whose
// rectangles lie side by side within the strip, and ids before lines, each once. Elements
// nest, and with the additions taken out (a long line's box kept as it is), the page's text
// is the report's. Answers the page without its strips.
std::string checkAdditions(std::string_view page) {
  std::string withoutStrips;
  std::vector<std::string_view> open;
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < page.size();) {
    if (page.substr(i).starts_with("<svg")) {
      require(i >= 2 && page.substr(i - 2, 2) == "\r\n");
      const std::size_t end = page.find("</svg>", i);
      require(end != std::string_view::npos);
      int right = 0;
      const std::string_view strip = page.substr(i, end - i);
      for (std::size_t at = strip.find("<rect x=\""); at != std::string_view::npos;
           at = strip.find("<rect x=\"", at + 1)) {
        const int x = std::atoi(strip.data() + at + 9);
        const std::size_t widthAt = strip.find("width=\"", at);
        require(widthAt != std::string_view::npos);
        const int width = std::atoi(strip.data() + widthAt + 7);
        require(x >= right && width >= 1 && x + width <= STRIP_WIDTH);
        right = x + width;
      }
      i = end + 6;
      continue;
    }
    if (page.substr(i).starts_with("<a id=\"")) {
      const std::size_t end = page.find("\"></a>", i);
      require(end != std::string_view::npos);
      const std::string id(page.substr(i + 7, end - i - 7));
      require(std::find(ids.begin(), ids.end(), id) == ids.end());
      ids.push_back(id);
      i = end + 6;
      continue;
    }
    if (page[i] == '<') {
      const std::size_t end = page.find('>', i);
      require(end != std::string_view::npos);
      const std::string_view tag = page.substr(i, end + 1 - i);
      if (tag.starts_with("</")) {
        require(!open.empty() && open.back() == tag.substr(2, tag.size() - 3));
        open.pop_back();
      } else {
        open.push_back(tag.substr(1, tag.find_first_of(" >") - 1));
      }
    }
    withoutStrips += page[i];
    ++i;
  }
  require(open.empty());
  return withoutStrips;
}

// The page of the names beside their HTML report: the same text, and the page's additions.
void checkPage(const std::vector<std::string_view>& listed, Setup setup) {
  if (setup.keyAtPoll != 0) return;  // a page stopped by a key ends where it was cut
  setup.options.htmlOutput = true;
  setup.options.htmlPage = false;
  NameList names;
  for (std::string_view name : listed) names.add(name);
  SequenceTally tally;
  if (runPipeline(names, setup, tally) == 0) return;
  std::string report = textOf(recording().report.bytes);
  // The report writes a line end of its own after the totals line's span.
  if (!setup.options.linesOnly) report.erase(report.find("\r\n") + 2, 2);

  setup.options.htmlPage = true;
  NameList again;
  for (std::string_view name : listed) again.add(name);
  PageSummary summary;
  runPipeline(again, setup, tally, &summary);
  const std::string page = checkAdditions(recording().report.bytes);
  require(textOf(page) == report);
  resetRecording();
  summary.write();
  require(checkAdditions(recording().report.bytes) == recording().report.bytes);
}

// ---- The same names through a list of paths ----

struct ListShape {
  char lineEnd;
  bool crlf;
  std::size_t piece;  // the bytes the reader gets at a time
};

// The names as a listing gives them, and the same names read from a list of paths in one
// folder. The names a list can't carry (a separator, a line end, a hidden or empty name, a
// line too long) are left out of both; the listing's names have their control bytes masked.
struct ListedTwice {
  NameList listing;
  NameList fromList;
};

ListedTwice readThroughList(const std::vector<std::string_view>& listed, const ListShape& shape,
                            PrefixFolding folding) {
  constexpr std::string_view folder = "d/";
  ListedTwice names;
  std::string list;
  for (const std::string_view name : listed) {
    const bool carried =
        !name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos &&
        name.find(shape.lineEnd) == std::string_view::npos &&
        (shape.lineEnd == '\0' ||
         (name.find('\0') == std::string_view::npos && !name.ends_with('\r'))) &&
        folder.size() + name.size() <= longestListLine;
    if (!carried) continue;
    list.append(folder).append(name);
    if (shape.crlf) list += '\r';
    list += shape.lineEnd;
    names.listing.add(hasControlBytes(name) ? maskControlBytes(name) : std::string(name));
  }
  PathListSetup setup;
  setup.lineEnd = shape.lineEnd;
  setup.rules = {"/", "./", true, WildcardRule::posix};
  PathListReader reader(setup);
  for (std::size_t at = 0; at < list.size();) {
    const std::span<char> room = reader.room();
    const std::size_t count = std::min({shape.piece, list.size() - at, room.size()});
    std::copy_n(list.data() + at, count, room.data());
    reader.add(count);
    at += count;
  }
  reader.finish();
  require(reader.takeBadLines().empty());
  const std::vector<PathListFolder*> folders = reader.foldersInPathOrder(folding);
  require(folders.size() == (names.listing.empty() ? 0u : 1u));
  if (!folders.empty()) {
    require(folders.front()->path == folder);
    names.fromList = std::move(folders.front()->names);
  }
  return names;
}

// The report of the list's folder is the report of the listing's names, byte for byte.
void checkList(const ListedTwice& names, const Setup& setup) {
  NameList listing = names.listing;
  SequenceTally listingTally;
  runPipeline(listing, setup, listingTally);
  const Recording fromListing = recording();
  NameList fromList = names.fromList;
  SequenceTally listTally;
  runPipeline(fromList, setup, listTally);
  const Recording& written = recording();
  require(listTally.sequences == listingTally.sequences);
  require(listTally.missing == listingTally.missing);
  require(written.report.bytes == fromListing.report.bytes);
  require(written.polls == fromListing.polls);
  require(written.report.colours.size() == fromListing.report.colours.size());
  for (std::size_t i = 0; i < fromListing.report.colours.size(); ++i) {
    require(written.report.colours[i].position == fromListing.report.colours[i].position);
    require(written.report.colours[i].colour == fromListing.report.colours[i].colour);
  }
}

// ---- The same depths scanned in pieces ----

// Each depth's report scanned in pieces is the report of one scan, byte for byte, with every
// line shown, and counts the same.
void checkPieces(const std::vector<std::string_view>& listed, const Setup& setup,
                 std::size_t pieces) {
  NameList names;
  for (std::string_view name : listed) names.add(name);
  const int maxDepth = buildNameSet(names, setup.folding);
  const Options allLines{false, true};
  for (int depth = 1; depth <= maxDepth; ++depth) {
    SequenceTally single;
    DepthContext context{maxDepth, setup.folderPart, allLines, setup.folding, &single};
    resetRecording();
    reportDepth(names, depth, context);
    const Recording expected = recording();
    if (expected.report.bytes.empty()) continue;  // a depth that tells nothing
    context.tally = nullptr;
    for (const std::size_t count : {pieces, names.size()}) {
      const std::atomic<bool> stop{false};
      DepthLines lines;
      // On this thread alone: the pieces are scanned the same on any, and runs stay fast.
      const DepthNames view = DepthNames::searched(names, depth, setup.folding);
      require(scanInPieces(view, context, count, 1, stop, lines));
      resetRecording();
      renderDepthReport(lines.report, allLines);
      const Recording& written = recording();
      require(written.report.bytes == expected.report.bytes);
      require(written.report.colours.size() == expected.report.colours.size());
      for (std::size_t i = 0; i < written.report.colours.size(); ++i) {
        require(written.report.colours[i].position == expected.report.colours[i].position);
        require(written.report.colours[i].colour == expected.report.colours[i].colour);
      }
      require(lines.sequences == single.sequences);
      require(lines.missing == single.missing);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t control = data[0];
  const std::size_t keyAtPoll = (control & 4) != 0 ? data[1] + 1u : 0;
  const bool wide = (control & 8) != 0;
  std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
  if (wide) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < input.size(); i += 2) {
      units.push_back(static_cast<char16_t>(static_cast<unsigned char>(input[i]) |
                                            (static_cast<unsigned char>(input[i + 1]) << 8)));
    }
    input = utf8FromUtf16(units);  // a unit "\n" is the byte "\n", and no other unit gives it
  }
  std::vector<std::string_view> listed;
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find('\n', start);
    listed.push_back(std::string_view(input).substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }

  Setup setup;
  setup.wide = wide;
  setup.folding = wide || (control & 1) != 0 ? PrefixFolding::utf8 : PrefixFolding::codePage437;
  useCodePageOrder(wide ? codePage1252() : CodePageCharacters{});
  // A folder part with the bytes HTML and the markers must not take for their own.
  setup.folderPart = (control & 2) != 0 ? "/a&<b>\xff\x01 elements)/" : "";
  setup.keyAtPoll = keyAtPoll;
  constexpr std::size_t pieces[] = {1, 3, 64, std::size_t{1} << 20};
  const ListShape shape{(control & 16) != 0 ? '\0' : '\n', (control & 48) == 32,
                        pieces[control >> 6]};
  const ListedTwice throughList = readThroughList(listed, shape, setup.folding);
  checkPieces(listed, setup, 2 + data[1] % 7);
  for (const bool tree : {false, true}) {
    for (const bool html : {false, true}) {
      for (const bool listAll : {false, true}) {
        setup.options = Options{html, listAll};
        setup.options.linesOnly = tree;
        checkRun(listed, setup);
        if (!throughList.listing.empty()) checkList(throughList, setup);
      }
    }
    for (const bool listAll : {false, true}) {
      setup.options = Options{true, listAll, true};
      setup.options.linesOnly = tree;
      checkPage(listed, setup);
    }
  }
  return 0;
}
