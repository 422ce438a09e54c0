// Fuzz target: the answers a script reads, from a list of names to the bytes of --json and
// --missing. Every JSON line must parse with a real JSON parser; the series it describes are
// checked against a model built here from the names alone (the frame number, the grouping,
// the width, the gaps, the counts), every name must come back byte for byte, and --missing
// must name exactly the files --json says are missing. The series view (-s -a) must show the
// same series in the same order with the same counts.
//
// Input: the first byte chooses the host (its prefix folding), the folder part, an expected
// range (the second and third bytes) and whether empty files count as missing (the fourth
// byte marks which names are empty); the rest is split at "\n" into names.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/answers.h"
#include "analysis/frame_list.h"
#include "app/command_line.h"
#include "app/series_view.h"
#include "decimal_text.h"
#include "support/recording_console.h"

namespace {

using nlohmann::json;

// A failed check names its line, so a crash found in CI is found in the source at once.
void require(bool condition, unsigned line = __builtin_LINE()) {
  if (condition) return;
  std::fprintf(stderr, "check failed at line %u of %s\n", line, __FILE__);
  std::abort();
}

// Plain range tests, which don't depend on the locale and take negative char values, as
// std::isdigit would not.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// ---- The model: series seen without the tool's own series code ----

struct Frame {
  bool found = false;
  std::string before;
  std::string digits;
  std::string after;
};

// Takes the last run of digits before the extension as the frame number. "shot.0012.exr" has its
// last dot at 9, so the search ends there, and the digits at 5 to 8 split it into "shot.", "0012"
// and ".exr".
Frame frameOf(std::string_view name) {
  // A name holding a NUL belongs to no series, which also keeps the NUL that identityOf puts
  // between its two parts unambiguous.
  if (name.find('\0') != std::string_view::npos) return {};
  std::size_t end = name.size();
  const std::size_t dot = name.rfind('.');
  // A dot at position 0 starts no extension, so in ".v2" the 2 is still found as the number.
  if (dot != std::string_view::npos && dot > 0) {
    const std::string_view extension = name.substr(dot + 1);
    const bool allAlphanumeric = std::all_of(extension.begin(), extension.end(),
                                             [](char c) { return isDigit(c) || isLetter(c); });
    const bool letter = std::any_of(extension.begin(), extension.end(), isLetter);
    // An extension needs a letter and at most five characters. So "clip.mp4" has no number, as the
    // 4 is skipped, while "clip.0012" keeps 0012 as its number because that ending is all digits.
    if (!extension.empty() && extension.size() <= 5 && allAlphanumeric && letter) end = dot;
  }
  while (end > 0 && !isDigit(name[end - 1])) --end;
  if (end == 0) return {};
  std::size_t begin = end;
  while (begin > 0 && isDigit(name[begin - 1])) --begin;
  return {true, std::string(name.substr(0, begin)), std::string(name.substr(begin, end - begin)),
          std::string(name.substr(end))};
}

// Two names belong together when everything but their digits agrees. The NUL marks where the
// digits stood: without it "a" with "bc" and "ab" with "c" would give the same identity.
std::string identityOf(std::string_view before, std::string_view after) {
  return std::string(before) + '\0' + std::string(after);
}

struct Member {
  std::string before;
  std::string after;
  std::string value;  // without leading zeros
  // Digits as written, leading zeros included; the smallest of a group becomes the series' width.
  std::size_t runLength;
  bool empty;
};

struct Group {
  // The identity of the first name seen. Later members may differ from it in bytes where the
  // host's folding treats them as equal.
  std::string identity;
  std::vector<Member> members;
};

// Both ends are missing numbers themselves, so a single missing frame has first equal to last.
struct Gap {
  std::string first;
  std::string last;
};

struct ModelSeries {
  // Points into the groups vector of checkInput, which must not grow or go away while the model is
  // in use.
  const Group* group = nullptr;
  std::size_t width = 0;
  std::vector<Gap> gaps;
  std::string firstPresent;  // empty when none is present
  std::string lastPresent;
  std::size_t present = 0;
  // A decimal string, since the digits of a name can give numbers larger than an integer type
  // holds.
  std::string missing = "0";
};

// Orders by value; as text, "10" would come before "9".
bool lessByValue(const std::string& a, const std::string& b) { return decimal::compare(a, b) < 0; }

// Sweeps once over the sorted present numbers and records what lies between them. For 1, 2 and 5,
// next is 3 when 5 is reached, so the gap 3 to 4 is added and missing becomes 2. The two range
// pointers are both null or both set; answered turns false only when a range is given and no
// number falls in it.
ModelSeries modelSeries(const Group& group, const std::string* expectFirst,
                        const std::string* expectLast, bool& answered) {
  ModelSeries series;
  series.group = &group;
  // Larger than a run of digits can be, so the first member sets it. The group must have a member,
  // as front and back below also rely on.
  series.width = SIZE_MAX;
  std::vector<std::string> values;
  std::vector<std::string> present;
  for (const Member& member : group.members) {
    series.width = std::min(series.width, member.runLength);
    // Empty files go into values but not into present: they still stretch the range. With 1, 2 and
    // an empty 3, the range is 1 to 3 and 3 is the gap.
    values.push_back(member.value);
    if (!member.empty) present.push_back(member.value);
  }
  std::sort(values.begin(), values.end(), lessByValue);
  std::sort(present.begin(), present.end(), lessByValue);
  // "f1.exr" and "f01.exr" are two files with one number, which must count once. Comparing the
  // text is enough because the leading zeros are gone.
  present.erase(std::unique(present.begin(), present.end()), present.end());
  std::string low = values.front();
  std::string high = values.back();
  if (expectFirst != nullptr) {
    low = decimal::withoutLeadingZeros(*expectFirst);
    high = decimal::withoutLeadingZeros(*expectLast);
    // Looks at values rather than present, so a series whose files in the range are all empty is
    // still answered, with those numbers missing.
    answered = std::any_of(values.begin(), values.end(), [&](const std::string& v) {
      return decimal::compare(v, low) >= 0 && decimal::compare(v, high) <= 0;
    });
    // Numbers outside the range must go before the sweep: one below low would pull next back under
    // the range, and one above high would open a gap beyond it.
    std::erase_if(present, [&](const std::string& v) {
      return decimal::compare(v, low) < 0 || decimal::compare(v, high) > 0;
    });
  } else {
    answered = true;
  }
  // The lowest number not yet accounted for.
  std::string next = low;
  const auto addGap = [&](const std::string& first, const std::string& last) {
    series.gaps.push_back({first, last});
    series.missing =
        decimal::add(series.missing, decimal::add(decimal::subtract(last, first), "1"));
  };
  for (const std::string& value : present) {
    if (decimal::compare(value, next) > 0) addGap(next, decimal::subtract(value, "1"));
    next = decimal::add(value, "1");
  }
  // Closes the range at its upper end. With nothing present this makes one gap from low to high;
  // when the last present number is high, next is already past it.
  if (decimal::compare(next, high) <= 0) addGap(next, high);
  series.present = present.size();
  if (!present.empty()) {
    series.firstPresent = present.front();
    series.lastPresent = present.back();
  }
  return series;
}

// ---- Reading the JSON back ----

std::string fromBase64(std::string_view text) {
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  require(text.size() % 4 == 0);
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    const std::size_t at = alphabet.find(c);
    require(at != std::string_view::npos);
    // Old bits may shift out at the top without harm, as at most the lowest twelve are still
    // needed.
    bits = (bits << 6) | static_cast<unsigned>(at);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return bytes;
}

// A name field as its bytes: the "_bytes" field where the text isn't UTF-8, else the text.
std::string nameField(const json& object, const std::string& key) {
  // The key is tested first because operator[] on a const json object must not be given a missing
  // key.
  require(object.contains(key) && object[key].is_string());
  if (object.contains(key + "_bytes")) {
    const std::string bytes = fromBase64(object[key + "_bytes"].get<std::string>());
    // Only a text that can't travel as it is gets a second field.
    require(bytes != object[key].get<std::string>());
    return bytes;
  }
  return object[key].get<std::string>();
}

// "7" at width 4 becomes "0007"; a value longer than the width, such as "12345", stays whole.
std::string paddedTo(const std::string& value, std::size_t width) {
  return value.size() >= width ? value : std::string(width - value.size(), '0') + value;
}

// A number as the JSON writes it: its digits at the series' width.
void requireNumber(const json& field, const std::string& value, std::size_t width) {
  require(field.is_string() && field.get<std::string>() == paddedTo(value, width));
}

// The lines are views into the text, so the caller must keep that string alive.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    require(end != std::string_view::npos);  // every line ends
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

// ---- One input ----

struct Setup {
  const HostStyle* host;
  std::string folderPart;
  bool expect = false;
  // May carry leading zeros, so it is stripped before it is compared with the tool's output.
  std::string expectFirst;
  std::string expectLast;
  bool emptyMissing = false;
};

struct Answer {
  int exitCode;
  std::string output;
  std::string messages;
  bool foundGap;
};

// The answers' options the setup asks for: --empty-missing, and --expect with one range.
Answers answersOf(const Setup& setup) {
  Answers answers;
  answers.emptyMissing = setup.emptyMissing;
  if (setup.expect) {
    answers.expect.frames = {
        FrameRange{Number::fromDigits(setup.expectFirst), Number::fromDigits(setup.expectLast), 1}};
  }
  return answers;
}

Answer answer(const std::vector<std::string_view>& listed, const std::vector<std::size_t>& empty,
              const Setup& setup, Answers::Form form) {
  resetRecording();
  Answers answers = answersOf(setup);
  answers.form = form;
  Run run{Options{}, *setup.host, {}, false, answers, false, {}};
  NameList names;
  for (std::string_view name : listed) names.add(name);
  const FolderOutcome outcome = answerNames(run, names, setup.folderPart, empty);
  require(!outcome.stopsRun);
  return {outcome.exitCode, recording().report.bytes, recording().messages.bytes, run.foundGap};
}

// The series view of every series (-s -a), as text without colours.
Answer view(const std::vector<std::string_view>& listed, const std::vector<std::size_t>& empty,
            const Setup& setup) {
  resetRecording();
  Answers answers = answersOf(setup);
  answers.seriesView = true;
  Options options;
  options.listAll = true;
  Run run{options, *setup.host, {}, false, answers, false, {}};
  NameList names;
  for (std::string_view name : listed) names.add(name);
  const FolderOutcome outcome = viewSeries(run, names, setup.folderPart, empty);
  require(!outcome.stopsRun);
  return {outcome.exitCode, recording().report.bytes, recording().messages.bytes, run.foundGap};
}

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The view's lines against the JSON objects: a header of the folder's counts, then a line per
// series in the same order, whose count "(M/N missing, E empty)" has M + E missing numbers of
// a span of N, or "(all N)" for a complete series.
void checkView(const Answer& shown, const std::vector<nlohmann::json>& objects,
               std::size_t files) {
  require(shown.exitCode == 0);
  const std::vector<std::string_view> lines = splitLines(shown.output);
  require(lines.size() == objects.size());
  std::string empties = "0";
  for (std::size_t i = 1; i < objects.size(); ++i) {
    const nlohmann::json& object = objects[i];
    const std::string_view line = lines[i];
    const std::size_t countAt = line.rfind("  (");
    require(countAt != std::string_view::npos && line.ends_with(")"));
    const std::string_view count = line.substr(countAt + 3, line.size() - countAt - 4);
    const std::string missing = object["missing"];
    const std::string span = decimal::add(std::to_string(object["present"].get<std::size_t>()),
                                          missing);
    if (missing == "0") {
      require(count == "all " + span);
      continue;
    }
    const std::size_t slash = count.find('/');
    const std::size_t word = count.find(" missing");
    require(slash != std::string_view::npos && word != std::string_view::npos);
    const std::string absent(count.substr(0, slash));
    require(count.substr(slash + 1, word - slash - 1) == span);
    std::string emptyHere = "0";
    const std::string_view rest = count.substr(word + 8);
    if (!rest.empty()) {
      require(rest.starts_with(", ") && rest.ends_with(" empty"));
      emptyHere = std::string(rest.substr(2, rest.size() - 8));
      require(emptyHere != "0");
    }
    require(decimal::add(absent, emptyHere) == missing);
    empties = decimal::add(empties, emptyHere);
  }
  const nlohmann::json& folder = objects.front();
  const std::size_t series = folder["series"];
  const std::size_t incomplete = folder["incomplete"];
  std::string header = counted(files, "file", "files") + " in " + counted(series, "series", "series");
  if (incomplete == 0) {
    header += series == 1 ? ", complete" : ", all complete";
  } else {
    header += ", " + std::to_string(incomplete) + " incomplete, " +
              decimal::subtract(folder["missing"].get<std::string>(), empties) + " missing";
    if (empties != "0") header += ", " + empties + " empty";
  }
  require(lines.front().ends_with(": " + header));
  require(shown.foundGap == (incomplete > 0));
}

void checkInput(const std::vector<std::string_view>& listed, const std::vector<std::size_t>& empty,
                const Setup& setup) {
  const PrefixFolding folding = setup.host->folding;
  std::vector<Group> groups;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const Frame frame = frameOf(listed[i]);
    if (!frame.found) continue;
    const std::string identity = identityOf(frame.before, frame.after);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
      return prefixesEqual(g.identity, identity, folding);
    });
    if (group == groups.end()) group = groups.insert(groups.end(), Group{identity, {}});
    const bool isEmpty = std::find(empty.begin(), empty.end(), i) != empty.end();
    group->members.push_back({frame.before, frame.after, decimal::withoutLeadingZeros(frame.digits),
                              frame.digits.size(), isEmpty});
  }
  std::vector<ModelSeries> model;
  for (const Group& group : groups) {
    bool answered = false;
    ModelSeries series = modelSeries(group, setup.expect ? &setup.expectFirst : nullptr,
                                     setup.expect ? &setup.expectLast : nullptr, answered);
    if (answered) model.push_back(std::move(series));
  }

  const Answer json = answer(listed, empty, setup, Answers::Form::json);
  if (model.empty()) {
    require(json.exitCode == 2 && json.output.empty() && !json.foundGap);
    // Names without a digit get the report's message.
    const bool digits = std::any_of(listed.begin(), listed.end(), [](std::string_view name) {
      return std::any_of(name.begin(), name.end(), isDigit);
    });
    const std::string message =
        groups.empty()
            ? (digits ? "Files do not belong to any series" : "Files do not belong to any sequence")
            : "No series has a number in " + decimal::withoutLeadingZeros(setup.expectFirst) + "-" +
                  setup.expectLast;
    require(json.messages == std::string(setup.host->programName) + ": " + message + "\r\n");
    const Answer missing = answer(listed, empty, setup, Answers::Form::missingNames);
    require(missing.exitCode == 2 && missing.output.empty() && missing.messages == json.messages);
    // The view is a report: on Windows its message goes where the report goes.
    const Answer shown = view(listed, empty, setup);
    require(shown.exitCode == 2 && !shown.foundGap);
    require((shown.output + shown.messages).find(message) != std::string::npos);
    return;
  }
  require(json.exitCode == 0 && json.messages.empty());

  const std::vector<std::string_view> lines = splitLines(json.output);
  require(lines.size() == model.size() + 1);
  std::vector<nlohmann::json> objects;
  for (std::string_view line : lines) {
    nlohmann::json object = nlohmann::json::parse(line.begin(), line.end(), nullptr, false);
    require(!object.is_discarded() && object.is_object());
    objects.push_back(std::move(object));
  }

  const nlohmann::json& folder = objects.front();
  require(folder["type"] == "folder");
  require(nameField(folder, "folder") == setup.folderPart);
  require(folder["files"] == listed.size());
  require(folder["series"] == model.size());
  require(folder["empty_missing"] == setup.emptyMissing);
  if (setup.expect) {
    require(folder["expect"] ==
            nlohmann::json::array({decimal::withoutLeadingZeros(setup.expectFirst),
                                   decimal::withoutLeadingZeros(setup.expectLast)}));
  } else {
    require(folder["expect"].is_null());
  }

  std::string totalMissing = "0";
  std::size_t incomplete = 0;
  std::vector<bool> matched(model.size(), false);
  std::string previousBefore;
  std::string previousAfter;
  std::string expectedMissing;  // --missing's output, from the JSON, while it is small
  std::string expectedFrames;   // --frames' output, from the JSON
  const bool fewMissing = decimal::compare(folder["missing"].get<std::string>(), "500") <= 0;
  for (std::size_t i = 1; i < objects.size(); ++i) {
    const nlohmann::json& object = objects[i];
    require(object["type"] == "series");
    require(nameField(object, "folder") == setup.folderPart);
    const std::string before = nameField(object, "before");
    const std::string after = nameField(object, "after");
    const std::string identity = identityOf(before, after);
    // Series in order, each once: the text before the number in the report order (runs of
    // digits by value), then the text after it, in the same order.
    if (i > 1) {
      const int beforeOrder = compareInReportOrder(previousBefore, before, folding);
      require(beforeOrder < 0 ||
              (beforeOrder == 0 && compareInReportOrder(previousAfter, after, folding) < 0));
    }
    previousBefore = before;
    previousAfter = after;
    const auto found = std::find_if(model.begin(), model.end(), [&](const ModelSeries& series) {
      return prefixesEqual(series.group->identity, identity, folding);
    });
    require(found != model.end());
    const std::size_t at = static_cast<std::size_t>(found - model.begin());
    require(!matched[at]);
    matched[at] = true;
    const ModelSeries& series = *found;
    // The text is that of one of its files, byte for byte.
    require(std::any_of(series.group->members.begin(), series.group->members.end(),
                        [&](const Member& m) { return m.before == before && m.after == after; }));

    require(object["width"] == series.width);
    const nlohmann::json& gaps = object["gaps"];
    require(gaps.is_array() && gaps.size() == series.gaps.size());
    for (std::size_t g = 0; g < gaps.size(); ++g) {
      require(gaps[g].is_array() && gaps[g].size() == 2);
      requireNumber(gaps[g][0], series.gaps[g].first, series.width);
      requireNumber(gaps[g][1], series.gaps[g].last, series.width);
      for (std::string n = series.gaps[g].first;
           fewMissing && decimal::compare(n, series.gaps[g].last) <= 0; n = decimal::add(n, "1")) {
        expectedMissing += setup.folderPart + before + paddedTo(n, series.width) + after + "\r\n";
      }
    }
    if (series.firstPresent.empty()) {
      require(object["first"].is_null() && object["last"].is_null());
    } else {
      requireNumber(object["first"], series.firstPresent, series.width);
      requireNumber(object["last"], series.lastPresent, series.width);
    }
    require(object["present"] == series.present);
    require(object["missing"] == series.missing);
    require(object["complete"] == (series.missing == "0"));
    require(object["step"] == 1);
    // The frame list holds the numbers of the gaps, run for run.
    FrameList frames;
    const std::string list = object["missing_frames"];
    require(list.empty() == gaps.empty());
    if (!list.empty()) {
      require(readFrameList(list, frames).empty());
      std::string fromGaps;
      std::string fromList;
      FrameListText gapText;
      for (std::size_t g = 0; g < gaps.size(); ++g) {
        gapText.add(Number::fromDigits(series.gaps[g].first), Number::fromDigits(series.gaps[g].last),
                    1, fromGaps);
      }
      gapText.finish(fromGaps);
      require(fromGaps == list);
      require(Number::fromDigits(series.gaps.front().first) == frames.front().first);
      require(Number::fromDigits(series.gaps.back().last) == frames.back().last);
    }
    if (series.missing != "0") {
      expectedFrames += nameField(object, "pattern") + " " + list + "\r\n";
    }
    totalMissing = decimal::add(totalMissing, series.missing);
    if (series.missing != "0") ++incomplete;
  }
  require(folder["incomplete"] == incomplete);
  require(folder["missing"] == totalMissing);
  require(json.foundGap == (incomplete > 0));
  std::size_t files = 0;
  for (const Group& group : groups) files += group.members.size();
  checkView(view(listed, empty, setup), objects, files);

  const Answer frames = answer(listed, empty, setup, Answers::Form::frames);
  require(frames.exitCode == 0 && frames.messages.empty() && frames.foundGap == json.foundGap);
  require(frames.output == expectedFrames);

  // --missing names the same files, unless there are too many to write.
  if (fewMissing) {
    const Answer missing = answer(listed, empty, setup, Answers::Form::missingNames);
    require(missing.exitCode == 0 && missing.messages.empty());
    require(missing.output == expectedMissing);
    require(missing.foundGap == json.foundGap);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first four bytes are control bytes, read below even where their option is off.
  if (size < 4) return 0;
  const std::uint8_t control = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 4), size - 4);
  std::vector<std::string_view> listed;
  // Gives at least one name: no bytes after the control bytes make one empty name, and a final
  // "\n" adds an empty name at the end.
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find('\n', start);
    listed.push_back(input.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }

  Setup setup;
  setup.host = (control & 1) != 0 ? &posixHost : &windowsHost;
  // A folder part with bytes JSON must escape, and one that isn't UTF-8.
  setup.folderPart = (control & 2) != 0 ? "/a\"b\\c\x01\xff/" : "";
  std::vector<std::size_t> empty;
  if ((control & 4) != 0) {
    setup.expect = true;
    // Sorting the two bytes keeps the range from running backwards.
    const unsigned low = std::min(data[1], data[2]);
    const unsigned high = std::max(data[1], data[2]);
    // Leading zeros in the range change nothing.
    setup.expectFirst = ((control & 16) != 0 ? "00" : "") + std::to_string(low);
    setup.expectLast = std::to_string(high);
  }
  if ((control & 8) != 0) {
    setup.emptyMissing = true;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      // The eight bits repeat over the list: a byte of 5 marks names 0, 2, 8, 10 and so on.
      if ((data[3] >> (i % 8)) & 1) empty.push_back(i);
    }
  }
  checkInput(listed, empty, setup);
  return 0;
}
