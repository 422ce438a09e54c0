// Makes the list of paths that bench/run reads with --from: COUNT paths in FOLDERS folders
// (see writePathList), each folder's names in PASSES slices (default 1), one pass over all the
// folders after the other, and writes the numbers missing from each folder's main series into
// FILE.missing, one "prefix<TAB>depth<TAB>number" line each, as make_folder does. With
// --many-runs FILE COUNT instead: COUNT paths of one folder, /bench/many/, whose names are the
// long names of 2,000 numbers each (makeManyRuns).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "folder_mix.h"

namespace {

int writeManyRuns(const std::string& file, std::size_t count) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return 1;
  for (const std::string& name : makeManyRuns(count)) {
    if (std::fprintf(out, "/bench/many/%s\n", name.c_str()) < 0) {
      std::fclose(out);
      return 1;
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 4 && std::string(argv[1]) == "--many-runs") {
    return writeManyRuns(argv[2], std::strtoull(argv[3], nullptr, 10));
  }
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s FILE COUNT FOLDERS [PASSES] | --many-runs FILE COUNT\n",
                 argv[0]);
    return 1;
  }
  const std::string file = argv[1];
  const std::size_t count = std::strtoull(argv[2], nullptr, 10);
  const std::size_t folders = std::strtoull(argv[3], nullptr, 10);
  const std::size_t passes = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 1;
  if (folders == 0 || count < folders || passes == 0 ||
      !writePathList(file, count, folders, passes)) {
    std::fprintf(stderr, "cannot make %s\n", file.c_str());
    return 1;
  }
  std::FILE* missing = std::fopen((file + ".missing").c_str(), "w");
  if (missing == nullptr) return 1;
  for (const MissingMember& member : makeFolderMix(count / folders).missing) {
    std::fprintf(missing, "%s\t%d\t%llu\n", member.prefix.c_str(), member.depth,
                 static_cast<unsigned long long>(member.number));
  }
  return std::fclose(missing) == 0 ? 0 : 1;
}
