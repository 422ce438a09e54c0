// A run over a folder tree without a file system: the tool's own tree run (runTool with -r:
// the walk on its threads, the name sets, the reports) over a wide tree that a listing made
// here invents, into the console that discards its output. It shows how the run grows with
// the tree, and that its memory is what the threads hold, not the tree: the peak heap of a
// tree of ten million files.
//
// The listing replaces the platform's at link time, as the console does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run_tool.h"
#include "heap_counter.h"
#include "listing/listing.h"
#include "null_console.h"

namespace {

constexpr std::size_t filesPerFolder = 100;
constexpr std::size_t foldersPerShot = 100;
std::size_t treeFiles = 0;  // the files of the tree the listing invents

// The number after the last "shot" or "take" of the path.
std::size_t numberAfter(const std::string& path, const char* word) {
  const std::size_t at = path.rfind(word);
  return at == std::string::npos ? 0 : std::stoul(path.substr(at + 4, 3));
}

}  // namespace

// /tree/shotNNN/takeNNN/frame_NNNNNNN.exr, as bench/make_tree.cpp makes a wide tree on disk,
// with about one number in a hundred left out.
void listTreeFolder(const std::string& folder, const FolderHandle&, const TreeListing&,
                    ListedFolder& listed) {
  const std::size_t level =
      static_cast<std::size_t>(std::count(folder.begin(), folder.end(), '/')) - 2;
  const std::size_t folders = (treeFiles + filesPerFolder - 1) / filesPerFolder;
  char name[32];
  if (level == 0) {
    for (std::size_t shot = 0; shot * foldersPerShot < folders; ++shot) {
      std::snprintf(name, sizeof name, "shot%03zu", shot);
      listed.subfolders.emplace_back(name);
    }
  } else if (level == 1) {
    const std::size_t first = numberAfter(folder, "shot") * foldersPerShot;
    for (std::size_t take = 0; take < foldersPerShot && first + take < folders; ++take) {
      std::snprintf(name, sizeof name, "take%03zu", take);
      listed.subfolders.emplace_back(name);
    }
  } else {
    const std::size_t folderIndex =
        numberAfter(folder, "shot") * foldersPerShot + numberAfter(folder, "take");
    for (std::size_t number = 1; number <= filesPerFolder; ++number) {
      const std::uint64_t mixed = (folderIndex * filesPerFolder + number) * 0x9E3779B97F4A7C15ull;
      if (number > 1 && number < filesPerFolder && (mixed >> 40) % 100 == 0) continue;
      std::snprintf(name, sizeof name, "frame_%07zu.exr", number);
      listed.names.add(name);
    }
  }
}

// The rest of the listing's interface, which the benchmarks reach only through the tree.
FolderCheck checkFolder(std::string_view) { return {FolderCheck::Kind::exists, {}}; }
ListingStatus listFolder(std::string_view, NameList&, ListingDetail*) { return {}; }
PathKind pathKind(std::string_view, std::string*) { return PathKind::folder; }
EmptyFileAnswer askEmptyFile(std::string_view) { return {}; }
// A watch (--watch) is not measured here: the invented folders never change.
FolderStamp folderStamp(std::string_view) { return {}; }

namespace {

void wideTree(benchmark::State& state) {
  treeFiles = static_cast<std::size_t>(state.range(0));
  std::vector<std::string> arguments = {"-r", "/tree"};
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  std::size_t peakBytes = 0;
  const std::size_t bytesBefore = discardedBytes();
  for (auto _ : state) {
    const std::size_t heapBefore = heapInUse();
    resetHeapPeak();
    benchmark::DoNotOptimize(runTool(pointers, posixHost));
    state.PauseTiming();
    peakBytes = std::max(peakBytes, heapPeak() - heapBefore);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.counters["s_per_name"] = benchmark::Counter(
      static_cast<double>(treeFiles), benchmark::Counter::kIsIterationInvariantRate |
                                          benchmark::Counter::kInvert);
  state.counters["heap_MB"] = static_cast<double>(peakBytes) / 1e6;
  state.counters["out_MB"] = static_cast<double>(discardedBytes() - bytesBefore) / 1e6 /
                             static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(wideTree)
    ->Arg(100'000)
    ->Arg(300'000)
    ->Arg(1'000'000)
    ->Arg(3'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();
