/*
 * Generates the benchmark names and, beside them, the numbers left out of their series. The
 * helpers append one kind of name each to a shared FolderMix; makeFolderMix sizes them from the
 * wanted count and calls the main series last, so that it fills up the rest. Random choices come
 * from BenchRandom with fixed seeds, so changing a seed or the order of the draws changes the
 * data. writePathList repeats one mix under many folder paths in a file.
 */
#include "folder_mix.h"

#include <algorithm>
#include <cstdio>

std::uint64_t BenchRandom::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void shuffleNames(std::vector<std::string>& names, std::uint64_t seed) {
  BenchRandom random(seed);
  // Goes from the end: each position swaps with one at or before it, possibly itself. Zero or one
  // name needs no step.
  for (std::size_t i = names.size(); i > 1; --i) {
    std::swap(names[i - 1], names[random.below(i)]);
  }
}

namespace {

// Writes the index in base 26, lowest digit first, so every index gives a different text: 0 is
// "a", 25 is "z", 26 is "ab".
std::string letters(std::size_t index) {
  std::string text;
  do {
    text.push_back(static_cast<char>('a' + index % 26));
    index /= 26;
  } while (index > 0);
  return text;
}

std::string padded(std::uint64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*llu", width, static_cast<unsigned long long>(value));
  return buffer;
}

// shot_NNNNNNN.exr: `present` names; about 0.75% of the numbers missing one by one and five
// runs of missing numbers, together about 1%.
void addMainSeries(FolderMix& mix, std::size_t present) {
  BenchRandom random(1);
  const std::uint64_t runLength = std::max<std::uint64_t>(2, present / 2000);
  const std::size_t runEvery = std::max<std::size_t>(1, present / 6);
  std::size_t runs = 0;
  std::uint64_t number = 1;
  for (std::size_t made = 0; made < present; ++number) {
    // The count of names made stands still while numbers are skipped, so raising `runs` is what
    // keeps a run from starting again at the same count. For 918,000 names a run drops 459 numbers
    // after every 153,000 names, five times.
    if (runs < 5 && made == (runs + 1) * runEvery) {
      for (std::uint64_t i = 0; i < runLength; ++i) mix.missing.push_back({"shot_", 1, number++});
      ++runs;
    }
    if (random.below(10000) < 75) {
      mix.missing.push_back({"shot_", 1, number});
      continue;
    }
    mix.names.push_back("shot_" + padded(number, 7) + ".exr");
    ++made;
  }
}

// take_NN_frame_NNNNN.dpx: two numbers per name; every fourth take misses a few frames.
void addTakes(FolderMix& mix, std::size_t takes, std::size_t framesPerTake) {
  BenchRandom random(2);
  for (std::size_t take = 1; take <= takes; ++take) {
    const std::string prefix = "take_" + padded(take, 2) + "_frame_";
    std::uint64_t frame = 1;
    for (std::size_t made = 0; made < framesPerTake; ++frame) {
      // The first frame is always kept and the loop ends on a kept one, so every missing frame
      // lies between two present names.
      if (take % 4 == 0 && made > 0 && random.below(1000) < 5) {
        mix.missing.push_back({prefix, 2, frame});
        continue;
      }
      mix.names.push_back(prefix + padded(frame, 5) + ".dpx");
      ++made;
    }
  }
}

// word_N.jpg without padding; every third series lacks its number 3.
void addSmallSeries(FolderMix& mix, std::size_t namesPerSeries) {
  static const char* const words[] = {"cover", "page",  "draft",  "scan",  "plate",
                                      "sheet", "card",  "map",    "print", "proof",
                                      "label", "note",  "sketch", "still", "poster",
                                      "flyer", "ticket", "stamp", "photo", "chart"};
  std::size_t series = 0;
  for (const char* word : words) {
    const std::string prefix = std::string(word) + "_";
    const bool lacksThree = series++ % 3 == 0;
    std::uint64_t number = 1;
    for (std::size_t made = 0; made < namesPerSeries; ++number) {
      if (lacksThree && number == 3) {
        mix.missing.push_back({prefix, 1, number});
        continue;
      }
      mix.names.push_back(prefix + std::to_string(number) + ".jpg");
      ++made;
    }
  }
}

void addNamesWithoutDigits(FolderMix& mix, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) mix.names.push_back("readme_" + letters(i) + ".txt");
}

}  // namespace

FolderMix makeFolderMix(std::size_t count) {
  FolderMix mix;
  mix.names.reserve(count);
  const std::size_t withoutDigits = std::max<std::size_t>(5, count / 1000);
  const std::size_t perSmallSeries = std::clamp<std::size_t>(count / 2000, 5, 50);
  const std::size_t takes = std::max<std::size_t>(2, count * 8 / 100 / 1000);
  const std::size_t framesPerTake = count * 8 / 100 / takes;
  addNamesWithoutDigits(mix, withoutDigits);
  addSmallSeries(mix, perSmallSeries);
  addTakes(mix, takes, framesPerTake);
  const std::size_t made = mix.names.size();
  // For 1,000,000 names the parts before take 1,000 + 1,000 + 80,000, leaving 918,000 here. The
  // parts have minimum sizes, so a small count can already be exceeded; the test then keeps the
  // unsigned subtraction from wrapping. A count of 50 gives 110 names.
  addMainSeries(mix, count > made ? count - made : 1);
  shuffleNames(mix.names, 3);
  return mix;
}

FolderMix makeGapEveryOther(std::size_t count) {
  FolderMix mix;
  mix.names.reserve(count);
  for (std::uint64_t number = 1; mix.names.size() < count; number += 2) {
    if (number > 1) mix.missing.push_back({"frame_", 1, number - 1});
    mix.names.push_back("frame_" + padded(number, 8) + ".exr");
  }
  shuffleNames(mix.names, 6);
  return mix;
}

std::vector<std::string> makeManyRuns(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = "r";
    for (std::size_t depth = 0; depth < 2000; ++depth) {
      // The 'x' keeps neighbouring digits apart as separate numbers. Index 5 starts "r5x3x3x". The
      // twelve shifts keep the names distinct up to a count of 20,480; index 20,480 would repeat
      // the name of index 0.
      name.push_back(static_cast<char>('0' + ((i >> (depth % 12)) + depth) % 10));
      name.push_back('x');
    }
    names.push_back(name + ".dat");
  }
  shuffleNames(names, 5);
  return names;
}

std::string listFolderPath(std::size_t folder) {
  return "/renders/shot_" + padded(folder, 4) + "/";
}

bool writePathList(const std::string& file, std::size_t count, std::size_t folders,
                   std::size_t passes) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return false;
  const FolderMix mix = makeFolderMix(count / folders);
  const std::size_t names = mix.names.size();
  std::string lines;
  for (std::size_t pass = 0; pass < passes; ++pass) {
    for (std::size_t folder = 0; folder < folders; ++folder) {
      const std::string path = listFolderPath(folder);
      lines.clear();
      // Neighbouring slices share their bound, so each name is written once per folder even when
      // the division leaves a rest: 10 names in 3 passes give 0-3, 3-6 and 6-10.
      for (std::size_t n = pass * names / passes; n < (pass + 1) * names / passes; ++n) {
        lines.append(path).append(mix.names[n]).push_back('\n');
      }
      if (std::fwrite(lines.data(), 1, lines.size(), out) != lines.size()) {
        std::fclose(out);
        return false;
      }
    }
  }
  // Buffered output may fail only when it is flushed here, so the result of closing decides too.
  return std::fclose(out) == 0;
}
