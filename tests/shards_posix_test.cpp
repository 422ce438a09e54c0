// Shards (--shard K/N): every folder belongs to exactly one shard, the hash that chooses it
// stays as it is, and the shards' answers over trees and lists together are the whole run's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "listing/shard.h"
#include "support/run_binary.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Whether `part` is `whole` with some lines left out, the rest in the same order.
bool isSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t at = 0;
  for (const std::string& line : whole) {
    if (at < part.size() && part[at] == line) ++at;
  }
  return at == part.size();
}

// "t12/": a letter, a number and a separator.
std::string numbered(char letter, int number) {
  std::string text(1, letter);
  text += std::to_string(number);
  text += '/';
  return text;
}

std::string shardText(int index, int count) {
  return std::to_string(index) + "/" + std::to_string(count);
}

// A tree of folders in folders, each with a series that misses a number or not, some without
// a series, one without files, from the seed.
struct RandomTree {
  std::vector<std::string> files;
  std::vector<std::string> folders;  // with a separator at the end

  explicit RandomTree(unsigned seed) {
    std::mt19937 random(seed);
    for (int top = 0; top < 12; ++top) {
      const std::string folder = numbered('t', top);
      add(folder, random);
      for (int sub = 0; sub < static_cast<int>(random() % 4); ++sub) {
        add(folder + "s" + std::to_string(sub) + "/", random);
      }
    }
    folders.push_back("empty/");
  }

  void add(const std::string& folder, std::mt19937& random) {
    folders.push_back(folder);
    if (random() % 5 == 0) {
      files.push_back(folder + "notes.txt");
      return;
    }
    const int frames = 3 + static_cast<int>(random() % 8);
    for (int n = 1; n <= frames; ++n) {
      if (random() % 4 != 0 || n == 1) files.push_back(folder + "f" + std::to_string(n) + ".exr");
    }
  }

  void make(const TempFolder& at) const {
    for (const std::string& file : files) at.addFile(file);
    at.addFolder("empty");
  }

  std::string list(const std::string& base) const {
    std::string text;
    for (auto file = files.rbegin(); file != files.rend(); ++file) text += base + *file + "\n";
    return text;
  }
};

BinaryRun runOn(std::vector<std::string> arguments, const std::string& list) {
  if (list.empty()) return runBinary(arguments);
  BinarySetup setup;
  setup.input = Stream::pipe;
  setup.inputText = list;
  arguments.insert(arguments.end(), {"--from", "-"});
  return runBinary(arguments, setup);
}

// "12 FOLDERS READ, 40 SEQUENCES, 17 MISSING NUMBERS": the three numbers.
std::vector<long> summaryNumbers(const std::string& line) {
  std::vector<long> numbers;
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    if (std::isdigit(static_cast<unsigned char>(word[0]))) numbers.push_back(std::stol(word));
  }
  return numbers;
}

}  // namespace

TEST(Shard, PutsEveryFolderInExactlyOneShard) {
  std::mt19937 random(31);
  std::vector<std::string> paths;
  for (int i = 0; i < 3000; ++i) {
    std::string path = "/archive/";
    for (int part = 0, parts = 1 + static_cast<int>(random() % 4); part < parts; ++part) {
      path += numbered('d', static_cast<int>(random() % 1000));
    }
    paths.push_back(path);
  }
  for (const std::uint64_t count : {1u, 2u, 3u, 8u, 13u, 64u}) {
    SCOPED_TRACE(count);
    std::vector<std::size_t> perShard(count);
    for (const std::string& path : paths) {
      std::uint64_t holders = 0;
      for (std::uint64_t index = 0; index < count; ++index) {
        if (Shard{index, count}.holds(path)) {
          ++holders;
          ++perShard[index];
        }
      }
      ASSERT_EQ(holders, 1u) << path;
    }
    // Shares of about the same size: none below half of its part, none above twice.
    const std::size_t even = paths.size() / count;
    for (const std::size_t share : perShard) {
      EXPECT_GT(share * 2, even);
      EXPECT_LT(share, even * 2 + 8);
    }
  }
}

// Runs on other machines must choose the same shards: the hash of a path never changes.
TEST(Shard, HashesAPathAlikeOnEveryMachine) {
  struct Case {
    const char* path;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"", 0xefd01f60ba992926},
      {"shots/", 0x0a88f2e982b15972},
      {"s3://bucket/renders/\xc3\xa9t\xc3\xa9/", 0xe9985eacca08c552},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(folderPathHash(c.path), c.hash);
  }
}

// Over a tree and over a list of it, with and without -r, and for the answers: each shard's
// output is the whole run's output without the other shards' folders, in the same order, and
// together they are the whole output and the whole run's messages; --check's exit code is each
// shard's own, and the tree's summary lines add up to the whole run's.
TEST(Shard, ShardsTogetherGiveTheWholeRun) {
  for (const unsigned seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    TempFolder folder;
    const RandomTree tree(seed);
    tree.make(folder);
    const std::string base = folder.withSeparator();
    struct Variant {
      std::vector<std::string> options;
      bool fromList;
      bool hasSummary;  // the tree's report ends with its summary line
    };
    const Variant variants[] = {
        {{"-r", "--check"}, false, true}, {{"-r", "-a"}, false, true},
        {{"-r", "--json"}, false, false}, {{"-r", "--missing"}, true, false},
        {{"-a", "--check"}, true, false}, {{"-r", "--check"}, true, true},
    };
    for (const Variant& variant : variants) {
      std::vector<std::string> whole = variant.options;
      if (!variant.fromList) whole.push_back(base);
      const std::string list = variant.fromList ? tree.list(base) : std::string();
      const BinaryRun expected = runOn(whole, list);
      std::vector<std::string> expectedLines = linesOf(expected.output);
      const bool hasSummary = variant.hasSummary;
      std::vector<long> expectedSummary;
      if (hasSummary) {
        expectedSummary = summaryNumbers(expectedLines.back());
        expectedLines.pop_back();
      }
      for (const int count : {2, 5}) {
        SCOPED_TRACE(testing::Message() << variant.options[0] << " " << variant.options[1]
                                        << (variant.fromList ? " --from" : "") << " N=" << count);
        std::vector<std::string> together;
        std::vector<std::string> messages;
        std::vector<long> summed(expectedSummary.size());
        int highestCode = 0;
        for (int index = 0; index < count; ++index) {
          std::vector<std::string> arguments = {"--shard", shardText(index, count)};
          arguments.insert(arguments.end(), whole.begin(), whole.end());
          const BinaryRun shard = runOn(arguments, list);
          for (const std::string& line : linesOf(shard.errors)) messages.push_back(line);
          std::vector<std::string> lines = linesOf(shard.output);
          if (hasSummary) {
            ASSERT_FALSE(lines.empty());
            const std::vector<long> numbers = summaryNumbers(lines.back());
            ASSERT_EQ(numbers.size(), summed.size());
            for (std::size_t i = 0; i < numbers.size(); ++i) summed[i] += numbers[i];
            lines.pop_back();
          }
          EXPECT_TRUE(isSubsequence(lines, expectedLines));
          together.insert(together.end(), lines.begin(), lines.end());
          highestCode = std::max(highestCode, shard.exitCode);
        }
        std::vector<std::string> sortedExpected = expectedLines;
        std::sort(sortedExpected.begin(), sortedExpected.end());
        std::sort(together.begin(), together.end());
        EXPECT_EQ(together, sortedExpected);
        std::vector<std::string> expectedMessages = linesOf(expected.errors);
        std::sort(expectedMessages.begin(), expectedMessages.end());
        std::sort(messages.begin(), messages.end());
        EXPECT_EQ(messages, expectedMessages);
        EXPECT_EQ(summed, expectedSummary);
        EXPECT_EQ(highestCode, expected.exitCode);
      }
    }
  }
}

// A shard whose share holds nothing still tells a tree without files, or without a sequence,
// as the whole run does, and is otherwise content with an empty share.
TEST(Shard, JudgesTheWholeTreeForItsMessages) {
  TempFolder folder;
  folder.addFiles({"a/notes.txt", "b/readme.txt"});
  const std::string base = folder.withSeparator();
  const BinaryRun whole = runBinary({"-r", base});
  EXPECT_EQ(whole.exitCode, 2);
  for (int index = 0; index < 7; ++index) {
    const BinaryRun shard = runBinary({"--shard", shardText(index, 7), "-r", base});
    EXPECT_EQ(shard.exitCode, 2);
    EXPECT_EQ(shard.errors, whole.errors);
  }
  folder.addFile("c/f1.exr");
  for (int index = 0; index < 7; ++index) {
    const BinaryRun shard = runBinary({"--shard", shardText(index, 7), "-r", "--missing", base});
    EXPECT_EQ(shard.exitCode, 0);
    EXPECT_EQ(shard.errors, "");
  }
}

TEST(Shard, NamesAFolderOfAListOfSeveralAsTheWholeRunDoes) {
  // A list of two folders, neither with a series: the whole run names each folder in its
  // message, and so does a shard that holds one of them (a list names no folder that must
  // exist, so the shards are the same on every machine).
  const std::string list = "b/readme.txt\nc/notes.txt\n";
  const BinaryRun whole = runOn({"-a", "--check"}, list);
  ASSERT_EQ(linesOf(whole.errors).size(), 2u) << whole.errors;
  for (const int count : {2, 3, 4, 5}) {
    std::vector<std::string> messages;
    for (int index = 0; index < count; ++index) {
      const BinaryRun shard = runOn({"--shard", shardText(index, count), "-a", "--check"}, list);
      for (const std::string& line : linesOf(shard.errors)) messages.push_back(line);
    }
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, linesOf(whole.errors)) << "N=" << count;
  }
}

// GNU parallel as the engine: eight shards on four job slots, their JSON Lines concatenated
// into one result and their exit codes, from parallel's job log, into one status, which are
// the single run's (the recipe of doc/shards.md).
TEST(Shard, RunsUnderGnuParallel) {
  if (!hasProgram("parallel")) FAIL() << "GNU parallel is missing (apt-get install parallel)";
  TempFolder folder;
  const RandomTree tree(3);
  tree.make(folder);
  TempFolder results;
  const std::string base = folder.withSeparator();
  const std::string out = results.path().string();
  const BinaryRun whole = runBinary({"--json", "--check", "-r", base});
  ASSERT_EQ(whole.exitCode, 3);
  const CommandRun run =
      runCommand("cd '" + out +
                 "' && parallel --will-cite --jobs 4 --joblog jobs.log "
                 "'" GAPWARDEN_BINARY " --shard {}/8 --json --check -r \"" +
                 base +
                 "\" > shard-{}.jsonl' "
                 "::: 0 1 2 3 4 5 6 7; "
                 "cat shard-*.jsonl > all.jsonl; "
                 "awk 'NR > 1 && $7 > highest { highest = $7 } END { exit highest }' jobs.log");
  EXPECT_EQ(run.exitCode, whole.exitCode) << run.output;
  std::ifstream all(out + "/all.jsonl");
  const std::string together((std::istreambuf_iterator<char>(all)),
                             std::istreambuf_iterator<char>());
  std::vector<std::string> expected = linesOf(whole.output);
  std::vector<std::string> got = linesOf(together);
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
}
