// The tool's work on names held in memory, without a file system: prepareNames, then every
// depth's reportDepth with its rendering, or the answers of --missing and --json, into a
// console that discards the output. Each case runs at several sizes so that the time per name
// shows how the work grows. Beside them, the same names in 1,000 folders, held in memory and
// read from a list of paths in a file (--from), so that the list's reading shows as the
// difference of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis.h"
#include "app/answers.h"
#include "folder_mix.h"
#include "listing/list_input.h"
#include "listing/path_list.h"
#include "heap_counter.h"
#include "null_console.h"
#include "report/page_summary.h"

namespace {

// The kinds of generated input. Together with the count, the shape is also the key under which
// namesFor keeps a finished list.
enum class Shape { mixed, oneSequence, gapEveryOther, oneNameSequences, fiftyDepths, manyRuns };

// Goes over the names twice: the first pass adds up their bytes, so that reserve gets both the
// number of names and the length of their text before the first add.
NameList toNameList(const std::vector<std::string>& names) {
  NameList list;
  std::size_t bytes = 0;
  for (const std::string& name : names) bytes += name.size();
  list.reserve(names.size(), bytes);
  for (const std::string& name : names) list.add(name);
  return list;
}

// frame_NNNNNNNN.exr, about 1% of the numbers missing one by one.
std::vector<std::string> oneSequence(std::size_t count) {
  BenchRandom random(4);
  std::vector<std::string> names;
  names.reserve(count);
  char buffer[32];
  for (std::uint64_t number = 1; names.size() < count; ++number) {
    // A skipped number adds no name and the loop counts names, so the result still holds exactly
    // `count` of them, with the numbers running a little past `count`.
    if (random.below(100) == 0) continue;
    std::snprintf(buffer, sizeof buffer, "frame_%08llu.exr", static_cast<unsigned long long>(number));
    names.emplace_back(buffer);
  }
  return names;
}

// Every name a sequence of its own: a different prefix before the same number.
std::vector<std::string> oneNameSequences(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name;
    // Base 26 with the lowest digit first, so no two prefixes are equal: index 25 gives "z_1.txt",
    // 26 gives "ab_1.txt".
    for (std::size_t rest = i;; rest /= 26) {
      name.push_back(static_cast<char>('a' + rest % 26));
      if (rest < 26) break;
    }
    names.push_back(name + "_1.txt");
  }
  return names;
}

// Fifty numbers per name, each depth with many sequences and gaps.
std::vector<std::string> fiftyDepths(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = "m";
    for (std::size_t depth = 0; depth < 50; ++depth) {
      // The shift makes numbers at different depths change at different rates from name to name,
      // and adding the depth offsets them. Index 5 starts "m5_3_3_": 5 + 0, 2 + 1, 1 + 2. Numbers
      // from 0 to 99 are written without padding.
      name += std::to_string(((i >> (depth % 20)) + depth) % 100);
      name.push_back('_');
    }
    names.push_back(name + ".dat");
  }
  return names;
}

// Builds the list for a shape and count on first use and keeps it until the program ends, because
// the benchmark library may call a case several times while it settles the number of iterations.
// The reference stays valid when other lists are added. Callers must copy the list before
// reporting, since the report works on names it may change.
const NameList& namesFor(Shape shape, std::size_t count) {
  static std::map<std::pair<Shape, std::size_t>, std::unique_ptr<NameList>> made;
  std::unique_ptr<NameList>& slot = made[{shape, count}];
  if (!slot) {
    std::vector<std::string> names;
    switch (shape) {
      case Shape::mixed: names = makeFolderMix(count).names; break;
      case Shape::oneSequence: names = oneSequence(count); break;
      case Shape::gapEveryOther: names = makeGapEveryOther(count).names; break;
      case Shape::oneNameSequences: names = oneNameSequences(count); break;
      case Shape::fiftyDepths: names = fiftyDepths(count); break;
      case Shape::manyRuns: names = makeManyRuns(count); break;
    }
    // The mixed and manyRuns generators have already shuffled their names. The others are shuffled
    // here, which for gapEveryOther is a second shuffle: it changes the order, not the set of
    // names.
    if (shape != Shape::mixed && shape != Shape::manyRuns) shuffleNames(names, 5);
    slot = std::make_unique<NameList>(toNameList(names));
  }
  return *slot;
}

// What the tool does with a folder's names after listing it; on a page with the strips and
// the figures of its summary.
void reportAll(NameList& names, const Options& options,
               std::string_view folder = "/bench/folder/") {
  // Must come first, because the context for the depths is built with the maximum depth it
  // returns.
  const int maxDepth = prepareNames(names, options, PrefixFolding::utf8);
  DepthContext context{maxDepth, folder, options, PrefixFolding::utf8};
  // Stays unused unless a page is asked for. The context keeps a pointer to it, so it has to live
  // until reportDepths returns.
  PageSummary summary;
  if (options.htmlPage) {
    summary.startTable(folder, false);
    context.page = &summary;
    context.pageFolder = summary.addFolder(names.size());
  }
  reportDepths(names, context);
}

// What the tool does with them for --missing, --json or --frames.
void answerAll(NameList& names, Answers::Form form) {
  Answers answers;
  answers.form = form;
  Run run{Options{}, posixHost, {}, false, answers, false, {}, false};
  answerNames(run, names, "/bench/folder/", {});
}

// Runs one shape at the size given by the benchmark's range and adds time per name, peak heap and
// output size as counters. The options matter only for the report form; answerAll builds default
// ones of its own.
void runCase(benchmark::State& state, Shape shape, Options options,
             Answers::Form form = Answers::Form::report) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const NameList& source = namesFor(shape, count);
  std::size_t peakBytes = 0;
  const std::size_t bytesBefore = discardedBytes();
  for (auto _ : state) {
    state.PauseTiming();
    // Taken before the copy below, so the peak includes the names themselves but not the source
    // lists kept by namesFor. The reset sets the peak to what is in use, so subtracting this value
    // later can't go below zero.
    const std::size_t heapBefore = heapInUse();
    resetHeapPeak();
    // Each iteration needs a fresh copy, as the work takes the names by non-const reference.
    // Copying is outside the timing, but the copy is destroyed at the end of the loop body, after
    // timing has resumed, so that part is timed.
    NameList names = source;
    state.ResumeTiming();
    if (form == Answers::Form::report) {
      reportAll(names, options);
    } else {
      answerAll(names, form);
    }
    state.PauseTiming();
    peakBytes = std::max(peakBytes, heapPeak() - heapBefore);
    state.ResumeTiming();
  }
  // Gives the size to the growth fit that Complexity() asks for where the cases are registered.
  state.SetComplexityN(state.range(0));
  // The rate counts names over all iterations and kInvert turns it into seconds per name: 10,000
  // names in 5 ms per iteration show as 0.5 microseconds.
  state.counters["s_per_name"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
  state.counters["heap_MB"] = static_cast<double>(peakBytes) / 1e6;
  // discardedBytes is a running total, so the difference from the start is divided by the
  // iterations to give the output of one.
  state.counters["out_MB"] = static_cast<double>(discardedBytes() - bytesBefore) / 1e6 /
                             static_cast<double>(state.iterations());
}

// ---- The names of a list of paths: 1,000 folders, each the folder mix ----

constexpr std::size_t listFolders = 1000;

// The folders' names as the list holds them (writePathList), held in memory.
const std::vector<NameList>& folderNames(std::size_t count) {
  static std::map<std::size_t, std::vector<NameList>> made;
  std::vector<NameList>& folders = made[count];
  if (folders.empty()) {
    // The same mix that writePathList puts into each folder, as both divide the count by the
    // number of folders. For 1,000,000 paths that is 1,000 names in each of 1,000 folders.
    const NameList names = toNameList(makeFolderMix(count / listFolders).names);
    folders.assign(listFolders, names);
  }
  return folders;
}

// The list file of `count` paths, written once per run of the benchmark and removed at its
// end.
const std::string& listFile(std::size_t count) {
  // Owns the file through its path: the destructor removes it when the static map is destroyed at
  // normal exit. A copy would remove the file as well, so entries are only made in place in the
  // map. After std::abort no destructor runs and the file stays.
  struct Written {
    std::string path;
    ~Written() { std::filesystem::remove(path); }
  };
  static std::map<std::size_t, Written> files;
  Written& file = files[count];
  if (file.path.empty()) {
    file.path = (std::filesystem::temp_directory_path() /
                 ("gapwarden-bench-list-" + std::to_string(count) + ".txt"))
                    .string();
    // Stops the whole benchmark rather than measuring a list that is incomplete.
    if (!writePathList(file.path, count, listFolders)) std::abort();
  }
  return file.path;
}

// Reports the folders under the same paths and in the same order as the list holds them, and
// empties each one after its report as readAndReportList does, so that time and peak heap of the
// two can be compared.
void reportHeldFolders(std::vector<NameList>& folders) {
  for (std::size_t i = 0; i < folders.size(); ++i) {
    reportAll(folders[i], {}, listFolderPath(i));
    folders[i] = NameList();
  }
}

// The list read as the tool reads it: ListInput into a PathListReader, then each folder in
// path order reported, and its names let go, as reportList does.
void readAndReportList(const std::string& file) {
  ListInput input;
  std::string reason;
  if (input.open(file, reason) != ListInput::Opening::opened) std::abort();
  PathListSetup setup;
  setup.rules = {"/", "./", true, WildcardRule::posix};
  PathListReader reader(setup);
  for (;;) {
    // The reader supplies the space to read into and must then be told the count through add
    // before it is asked for room again. Results other than failed and end all go to add.
    const ListInput::Read read = input.read(reader.room(), std::chrono::milliseconds(20));
    if (read.kind == ListInput::Read::Kind::failed) std::abort();
    if (read.kind == ListInput::Read::Kind::end) break;
    reader.add(read.count);
  }
  // Called once the input has ended and before the folders are asked for.
  reader.finish();
  for (PathListFolder* folder : reader.foldersInPathOrder(PrefixFolding::utf8)) {
    reportAll(folder->names, {}, folder->path);
    folder->names = NameList();
  }
}

// Measures both variants with the same setup: the file and the held lists are made for either one,
// before the loop, so neither their time nor their memory counts.
void runFolders(benchmark::State& state, bool fromList) {
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  const std::string& file = listFile(count);
  const std::vector<NameList>& source = folderNames(count);
  std::size_t peakBytes = 0;
  const std::size_t bytesBefore = discardedBytes();
  for (auto _ : state) {
    state.PauseTiming();
    const std::size_t heapBefore = heapInUse();
    resetHeapPeak();
    std::vector<NameList> folders;
    // Held folders are copied while timing is paused, yet after the peak was reset, so their names
    // count as heap but not as time. From a list, the names come into being inside the timed part.
    if (!fromList) folders = source;
    state.ResumeTiming();
    if (fromList) {
      readAndReportList(file);
    } else {
      reportHeldFolders(folders);
    }
    state.PauseTiming();
    peakBytes = std::max(peakBytes, heapPeak() - heapBefore);
    state.ResumeTiming();
  }
  state.counters["s_per_name"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                      benchmark::Counter::kInvert);
  state.counters["heap_MB"] = static_cast<double>(peakBytes) / 1e6;
  state.counters["out_MB"] = static_cast<double>(discardedBytes() - bytesBefore) / 1e6 /
                             static_cast<double>(state.iterations());
}

void foldersHeld(benchmark::State& state) { runFolders(state, false); }
void foldersFromList(benchmark::State& state) { runFolders(state, true); }

void mixed(benchmark::State& state) { runCase(state, Shape::mixed, {}); }
void mixedAllHtml(benchmark::State& state) {
  Options options;
  options.listAll = true;
  options.htmlOutput = true;
  runCase(state, Shape::mixed, options);
}
void mixedAllPage(benchmark::State& state) {
  // The three flags go by position, so they have to match the order in which Options takes them.
  runCase(state, Shape::mixed, Options{true, true, true});
}
void mixedMissing(benchmark::State& state) {
  runCase(state, Shape::mixed, {}, Answers::Form::missingNames);
}
void mixedJson(benchmark::State& state) { runCase(state, Shape::mixed, {}, Answers::Form::json); }
void oneHugeSequence(benchmark::State& state) { runCase(state, Shape::oneSequence, {}); }
void gapEveryOther(benchmark::State& state) { runCase(state, Shape::gapEveryOther, {}); }
void gapEveryOtherHtml(benchmark::State& state) {
  runCase(state, Shape::gapEveryOther, Options{true, false, false});
}
void gapEveryOtherPage(benchmark::State& state) {
  runCase(state, Shape::gapEveryOther, Options{true, false, true});
}
void gapEveryOtherMissing(benchmark::State& state) {
  runCase(state, Shape::gapEveryOther, {}, Answers::Form::missingNames);
}
void gapEveryOtherJson(benchmark::State& state) {
  runCase(state, Shape::gapEveryOther, {}, Answers::Form::json);
}
void gapEveryOtherFrames(benchmark::State& state) {
  runCase(state, Shape::gapEveryOther, {}, Answers::Form::frames);
}
void oneNameEach(benchmark::State& state) {
  Options options;
  options.listAll = true;
  runCase(state, Shape::oneNameSequences, options);
}
void fiftyDepthsEach(benchmark::State& state) { runCase(state, Shape::fiftyDepths, {}); }
void manyRunsEach(benchmark::State& state) { runCase(state, Shape::manyRuns, {}); }

}  // namespace

// A multiplier of 10 gives four sizes: 10,000, 100,000, 1,000,000 and 10,000,000 names.
BENCHMARK(mixed)->RangeMultiplier(10)->Range(10'000, 10'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(mixedAllHtml)->RangeMultiplier(10)->Range(10'000, 10'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(mixedAllPage)->RangeMultiplier(10)->Range(10'000, 10'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(mixedMissing)->RangeMultiplier(10)->Range(10'000, 10'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(mixedJson)->RangeMultiplier(10)->Range(10'000, 10'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(oneHugeSequence)->RangeMultiplier(10)->Range(10'000, 10'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(gapEveryOther)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(gapEveryOtherHtml)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(gapEveryOtherPage)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(gapEveryOtherMissing)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(gapEveryOtherJson)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(gapEveryOtherFrames)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(oneNameEach)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(fiftyDepthsEach)->RangeMultiplier(10)->Range(10'000, 1'000'000)->Unit(benchmark::kMillisecond)->Complexity();
// The steps between the ends are powers of 10, so the sizes are 200, 1,000, 10,000 and 20,000.
// With 4,005 bytes a name, the largest holds about 80 MB of text.
BENCHMARK(manyRunsEach)->RangeMultiplier(10)->Range(200, 20'000)->Unit(benchmark::kMillisecond)->Complexity();

// Two sizes, which make folders of 1,000 and 10,000 names. There is no Complexity() here, as
// runFolders sets no size for the fit.
BENCHMARK(foldersHeld)->RangeMultiplier(10)->Range(1'000'000, 10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(foldersFromList)->RangeMultiplier(10)->Range(1'000'000, 10'000'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
