#include "analysis/series_progress.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "analysis/frame_list.h"

namespace {

// What reading every series of the names counts, as the answers read them.
struct Counts {
  std::size_t series = 0;
  std::size_t incomplete = 0;
  Number present;
  Number spanned;
};

Counts countsOfAll(const std::map<std::string, bool>& files, const Expectation& expect) {
  NameList names;
  std::vector<std::size_t> emptyNames;
  for (const auto& [name, empty] : files) {
    if (empty) emptyNames.push_back(names.size());
    names.add(name);
  }
  const SeriesSet set(names, SeriesSet::Names::freed, emptyNames, PrefixFolding::utf8);
  SeriesReader reader(set, expect);
  Counts counts;
  SeriesHead head;
  while (reader.nextSeries(head)) {
    for (NumberSpan span; reader.nextSpan(span);) {
    }
    ++counts.series;
    if (reader.totals().missing > 0) ++counts.incomplete;
    counts.present += reader.totals().expected - reader.totals().missing;
    counts.spanned += reader.totals().expected;
  }
  return counts;
}

void expectSameCounts(const SeriesProgress& progress, const Counts& all) {
  EXPECT_EQ(progress.series(), all.series);
  EXPECT_EQ(progress.incomplete(), all.incomplete);
  EXPECT_EQ(numberText(progress.present()), numberText(all.present));
  EXPECT_EQ(numberText(progress.spanned()), numberText(all.spanned));
  EXPECT_EQ(progress.complete(), all.series > 0 && all.incomplete == 0);
}

}  // namespace

// Files come and go at random, some of zero bytes, among names that share numbers written at
// other widths, differ only in case, have no frame number or a number beyond 64 bits; after
// every change the progress counts what reading all the names counts, for a step and for
// frame lists of several ranges and steps.
TEST(SeriesProgress, CountsWhatReadingEveryNameCounts) {
  const std::vector<std::string> stems = {"IMG_", "img_", "shot_v2.", "", "x", "Ärger"};
  const std::vector<std::string> afters = {".JPG", ".jpg", ".exr", "_b.tif", ""};
  // The frame list expected (none: every step-th number from a series' first to its last).
  struct Case {
    const char* frames;
    std::int64_t step;
  };
  const Case cases[] = {{"", 1},
                        {"", 2},
                        {"", 3},
                        {"3-9", 1},
                        {"100", 1},
                        {"2-12x2", 1},
                        {"1,4-5,9-13x4", 1},
                        {"0-3,7,10-13", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.frames) + " step " + std::to_string(c.step));
    Expectation expect;
    expect.step = c.step;
    if (*c.frames != '\0') {
      ASSERT_EQ(readFrameList(c.frames, expect.frames), "");
    }
    std::mt19937 random(29);
    SeriesProgress progress(expect, PrefixFolding::utf8);
    std::map<std::string, bool> files;  // the name and whether it is empty
    for (int step = 0; step < 1500; ++step) {
      std::string name = stems[random() % stems.size()];
      const auto kind = random() % 20;
      if (kind == 0) {
        name += "notes";
      } else if (kind == 1) {
        name += "123456789012345678901234" + std::to_string(random() % 4);
      } else {
        std::string digits = std::to_string(random() % 14);
        if (random() % 3 == 0) digits.insert(0, "00");
        name += digits;
      }
      name += afters[random() % afters.size()];
      const auto held = files.find(name);
      if (held != files.end() && random() % 2 == 0) {
        progress.remove(name, held->second);
        files.erase(held);
      } else if (held == files.end()) {
        const bool empty = random() % 5 == 0;
        progress.add(name, empty);
        files[name] = empty;
      } else {
        // Written, or emptied.
        progress.remove(name, held->second);
        held->second = !held->second;
        progress.add(name, held->second);
      }
      if (step % 50 == 0 || step > 1400) {
        SCOPED_TRACE(step);
        expectSameCounts(progress, countsOfAll(files, expect));
        if (HasFailure()) return;
      }
    }
  }
}

TEST(SeriesProgress, IsCompleteOnlyWithASeriesAndNoGap) {
  SeriesProgress progress(Expectation{}, PrefixFolding::utf8);
  EXPECT_FALSE(progress.complete());
  progress.add("notes.txt", false);
  EXPECT_FALSE(progress.complete());
  progress.add("f_0001.exr", false);
  EXPECT_TRUE(progress.complete());
  progress.add("f_0003.exr", false);
  EXPECT_FALSE(progress.complete());
  progress.add("f_0002.exr", true);
  EXPECT_FALSE(progress.complete());
  progress.remove("f_0002.exr", true);
  progress.add("f_0002.exr", false);
  EXPECT_TRUE(progress.complete());
  progress.remove("f_0001.exr", false);
  progress.remove("f_0002.exr", false);
  progress.remove("f_0003.exr", false);
  EXPECT_FALSE(progress.complete());
  EXPECT_EQ(progress.series(), 0u);
}
