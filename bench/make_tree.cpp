// Makes a benchmark tree of empty files, the same every time, and writes the numbers missing
// from its series into ROOT.missing beside it, one "folder<TAB>number" line each. Every
// folder holds one series frame_NNNNNNN.exr missing about 1% of its numbers.
//
//   wide  COUNT: COUNT files in folders of 100, 100 folders in each folder above them
//   fat   COUNT: COUNT files in folders of 10,000
//   deep  COUNT: COUNT files in a tree 20 levels deep, two folders in each, one of them a leaf
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "folder_mix.h"

namespace {

std::FILE* missingFile = nullptr;
BenchRandom random(0x7265657374726565ull);

bool makeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0755) == 0) return true;
  std::fprintf(stderr, "cannot make %s: %s\n", path.c_str(), std::strerror(errno));
  return false;
}

// A series of `count` numbers from 1, about 1% left out; the files made are the others.
bool fillFolder(const std::string& path, std::size_t count) {
  for (std::size_t number = 1; number <= count; ++number) {
    if (number > 1 && number < count && random.below(100) == 0) {
      std::fprintf(missingFile, "%s/\t%zu\n", path.c_str(), number);
      continue;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%07zu.exr", number);
    std::FILE* file = std::fopen((path + name).c_str(), "w");
    if (file == nullptr) {
      std::fprintf(stderr, "cannot make %s%s: %s\n", path.c_str(), name, std::strerror(errno));
      return false;
    }
    std::fclose(file);
  }
  return true;
}

std::string child(const std::string& path, const char* kind, std::size_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "/%s%03zu", kind, index);
  return path + name;
}

// Folders of `perFolder` files, `fanOut` folders to a folder, until `count` files are made.
bool makeBalanced(const std::string& root, std::size_t count, std::size_t perFolder,
                  std::size_t fanOut) {
  const std::size_t folders = (count + perFolder - 1) / perFolder;
  std::size_t made = 0;
  for (std::size_t outer = 0; made < folders; ++outer) {
    const std::string group = child(root, "shot", outer);
    if (!makeFolder(group)) return false;
    for (std::size_t inner = 0; inner < fanOut && made < folders; ++inner, ++made) {
      const std::string leaf = child(group, "take", inner);
      if (!makeFolder(leaf) || !fillFolder(leaf, perFolder)) return false;
    }
  }
  return true;
}

bool makeDeep(const std::string& root, std::size_t count) {
  constexpr std::size_t levels = 20;
  const std::size_t perFolder = count / (2 * levels);
  std::string path = root;
  for (std::size_t level = 0; level < levels; ++level) {
    const std::string leaf = child(path, "leaf", level);
    path = child(path, "level", level);
    if (!makeFolder(leaf) || !fillFolder(leaf, perFolder) || !makeFolder(path) ||
        !fillFolder(path, perFolder)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ROOT wide|fat|deep COUNT\n", argv[0]);
    return 1;
  }
  std::string root = argv[1];
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  const std::string shape = argv[2];
  const std::size_t count = std::strtoull(argv[3], nullptr, 10);
  if (!makeFolder(root)) return 1;
  const std::string missingPath = root + ".missing";
  missingFile = std::fopen(missingPath.c_str(), "w");
  if (missingFile == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", missingPath.c_str());
    return 1;
  }
  bool made = false;
  if (shape == "wide") {
    made = makeBalanced(root, count, 100, 100);
  } else if (shape == "fat") {
    made = makeBalanced(root, count, 10000, 100);
  } else if (shape == "deep") {
    made = makeDeep(root, count);
  } else {
    std::fprintf(stderr, "unknown shape %s\n", shape.c_str());
  }
  std::fclose(missingFile);
  if (!made) return 1;
  std::printf("a %s tree of about %zu files in %s (missing numbers in %s)\n", shape.c_str(), count,
              root.c_str(), missingPath.c_str());
  return 0;
}
