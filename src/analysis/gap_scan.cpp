#include "analysis/analysis.h"
#include "console/console.h"
#include "report/markers.h"
#include "report/render.h"

namespace {

// One name seen at the depth being reported.
struct NameAtDepth {
  std::string_view prefix;
  std::string_view run;
  std::string_view rest;
  bool takesPart() const { return !run.empty(); }
};

NameAtDepth lookAt(std::string_view name, int depth) {
  const RunPosition run = findRun(name, depth);
  if (!run.found()) return {};
  return {name.substr(0, run.begin), name.substr(run.begin, run.end - run.begin),
          name.substr(run.end)};
}

// lookAt for a name after the first of a sequence, which takes part only when its beginning
// equals the sequence's prefix. Folding changes letters only, so such a name has the same runs
// before that point as the first name: its run at this depth can only start right there, and
// the name need not be searched for it.
NameAtDepth lookAtAfterPrefix(std::string_view name, std::string_view prefix,
                              PrefixFolding folding) {
  const std::size_t begin = prefix.size();
  if (name.size() <= begin || !isAsciiDigit(name[begin])) return {};
  if (!prefixesEqual(name.substr(0, begin), prefix, folding)) return {};
  const RunPosition run = nextRun(name, begin);
  return {name.substr(0, begin), name.substr(begin, run.end - begin), name.substr(run.end)};
}

// Adds paddedNumber(value, width), built in `scratch` so that a report with millions of
// gaps does not make a string per number.
void addPadded(DepthReport& report, const Number& value, std::size_t width, std::string& scratch) {
  scratch.clear();
  if (value.isNegative()) scratch.push_back('-');
  value.appendDigits(scratch, width);
  report.addText(scratch);
}

// Builds the line of one sequence: its first name and the names after it that take part and
// share its prefix, with every gap between their numbers.
class SequenceScan {
 public:
  SequenceScan(const NameList& names, const DepthContext& context, DepthReport& body)
      : names_(names), context_(context), body_(body) {}

  // Adds the line of the sequence that starts at `firstIndex` and returns the index of the
  // name after it. A key press, polled after each gap, sets `stopped` and ends the line early.
  std::size_t scan(std::size_t firstIndex, const NameAtDepth& firstName, bool& stopped) {
    body_.addText(context_.folderPart);
    body_.addText(firstName.prefix);
    body_.addMarker(MARK_NUMBER);
    body_.addText(firstName.run);
    const Number first = Number::fromDigits(firstName.run);
    Number shown = first;
    Number expected = first + 1;
    Number missing = 0;
    NameAtDepth last = firstName;

    std::size_t index = firstIndex + 1;
    for (; index < names_.size(); ++index) {
      const NameAtDepth name = lookAtAfterPrefix(names_[index], firstName.prefix, context_.folding);
      if (!name.takesPart()) break;
      last = name;
      const Number value = Number::fromDigits(name.run);
      const Number previous = expected - 1;
      if (value == previous) continue;
      if (value == expected) {
        expected += 1;
        continue;
      }
      const std::size_t width = name.run.size();
      if (previous != shown) {
        body_.addText("..");
        addPadded(body_, previous, width, scratch_);
      }
      body_.addMarker(MARK_MISSING);
      body_.addText("[");
      addPadded(body_, expected, width, scratch_);
      const Number lastMissing = value - 1;
      if (lastMissing > expected) {
        body_.addText("-");
        addPadded(body_, lastMissing, width, scratch_);
        missing += value - expected;
      } else {
        missing += 1;
      }
      body_.addText("]");
      body_.addMarker(MARK_NUMBER);
      addPadded(body_, value, width, scratch_);
      shown = value;
      expected = value + 1;
      if (pollKey() || outputStopped()) {
        stopped = true;
        return index;
      }
    }

    if (expected - 1 != shown) {
      body_.addText("..");
      body_.addText(last.run);
    }
    body_.addMarker(MARK_PLAIN);
    body_.addText(last.rest);
    const Number span = expected - first;
    if (context_.tally != nullptr) {
      ++context_.tally->sequences;
      context_.tally->missing += missing;
    }
    if (missing > 0) {
      body_.addMarker(MARK_INCOMPLETE);
      body_.addText("  (");
      body_.addText(numberText(missing));
      body_.addText("/");
      body_.addText(numberText(span));
      body_.addText(" missing)");
    } else {
      body_.addMarker(MARK_COMPLETE);
      body_.addText("  (");
      body_.addText(numberText(span));
      body_.addText(" elements)");
    }
    body_.addLineBreak();
    body_.addMarker(MARK_PLAIN);
    return index;
  }

 private:
  const NameList& names_;
  const DepthContext& context_;
  DepthReport& body_;
  std::string scratch_;
};

// A depth where every name that takes part has the same prefix and the same run tells
// nothing (every file of season 01, say) and is not reported.
bool isUniformDepth(const NameList& names, int depth, PrefixFolding folding) {
  std::size_t firstIndex = 0;
  while (firstIndex < names.size() && !lookAt(names[firstIndex], depth).takesPart()) ++firstIndex;
  if (firstIndex == names.size()) return true;
  std::size_t lastIndex = names.size() - 1;
  while (!lookAt(names[lastIndex], depth).takesPart()) --lastIndex;
  const NameAtDepth first = lookAt(names[firstIndex], depth);
  const NameAtDepth last = lookAt(names[lastIndex], depth);
  return prefixesEqual(first.prefix, last.prefix, folding) && first.run == last.run;
}

void addHeader(DepthReport& report, std::size_t sequences, int depth, int maxDepth) {
  report.addText("- ");
  report.addText(numberText(static_cast<std::int64_t>(sequences)));
  report.addText(sequences > 1 ? " sequences" : " sequence");
  if (maxDepth > 1) {
    report.addText(" at depth ");
    report.addText(numberText(depth));
  }
  report.addText(":   ");
  report.addMarker(MARK_MISSING);
  report.addText("[red]");
  report.addMarker(MARK_PLAIN);
  report.addText("=missing");
  report.addLineBreak();
}

DepthOutcome stopByKey() {
  setTextColour(COLOUR_LIGHT_GREY);
  writeText("^C");
  writeLineEnd();
  return DepthOutcome::stopped;
}

// After a poll that found no key: an output that can't go on stops the scan too, without a
// word, since nothing more can be written. A key pressed while output was written is taken
// by the poll like any other.
DepthOutcome stopHere() { return pollKey() ? stopByKey() : DepthOutcome::stopped; }

}  // namespace

DepthOutcome reportDepth(const NameList& names, int depth, const DepthContext& context) {
  if (isUniformDepth(names, depth, context.folding)) return DepthOutcome::goOn;

  // The sequence lines are built first, as the header counts them.
  DepthReport body;
  SequenceScan sequenceScan(names, context, body);
  std::size_t sequences = 0;
  for (std::size_t index = 0; index < names.size();) {
    if (pollKey()) return stopByKey();
    if (outputStopped()) return DepthOutcome::stopped;
    const NameAtDepth name = lookAt(names[index], depth);
    if (!name.takesPart()) {
      ++index;
      continue;
    }
    bool stopped = false;
    index = sequenceScan.scan(index, name, stopped);
    if (stopped) return outputStopped() ? DepthOutcome::stopped : stopByKey();
    ++sequences;
  }

  DepthReport header;
  addHeader(header, sequences, depth, context.maxDepth);
  body.prepend(header);
  renderDepthReport(body, context.options);
  if (outputStopped()) return stopHere();
  return DepthOutcome::goOn;
}
