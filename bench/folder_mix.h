// The names of the benchmark folders, made the same way every time: a large main series
// with about 1% of its numbers missing, a series with two numbers per name, a few small
// series and some names without digits, in a shuffled order like a file system's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One missing member: the text before the number as generated, the depth of the number and
// the number itself.
struct MissingMember {
  std::string prefix;
  int depth;
  std::uint64_t number;
};

struct FolderMix {
  std::vector<std::string> names;
  std::vector<MissingMember> missing;
};

// About `count` names (exactly `count` for the sizes the benchmarks use).
FolderMix makeFolderMix(std::size_t count);

// `count` names frame_NNNNNNNN.exr with every other number missing: a report with a gap
// between every two names.
FolderMix makeGapEveryOther(std::size_t count);

// `count` long names of 2,000 one-digit numbers each (about 4,000 bytes), every depth with
// sequences and gaps, in a shuffled order: the work per name must grow with its length, not
// with its length times its numbers.
std::vector<std::string> makeManyRuns(std::size_t count);

// The folder of a list of paths (--from) that the list benchmarks read: /renders/shot_NNNN/,
// the folders numbered from 0 so that the list's order is their path order.
std::string listFolderPath(std::size_t folder);

// Writes a list of `count` paths, one a line, in `folders` folders (listFolderPath), each
// folder the folder mix of count / folders names, folder after folder, as find lists a
// tree; with `passes` above 1, each folder's names in that many slices, one pass over all
// the folders after the other, as a list whose folders come and go. False when the file
// can't be written.
bool writePathList(const std::string& file, std::size_t count, std::size_t folders,
                   std::size_t passes = 1);

// A small deterministic generator (splitmix64), so that every run makes the same names on
// every machine: the standard distributions may differ between libraries.
class BenchRandom {
 public:
  explicit BenchRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // A value in [0, bound).
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }

 private:
  std::uint64_t state_;
};

// Shuffles the names the same way every run.
void shuffleNames(std::vector<std::string>& names, std::uint64_t seed);
