// Makes the list of paths that bench/run reads with --from: COUNT paths in FOLDERS folders
// (see writePathList), each folder's names in PASSES slices (default 1), one pass over all the
// folders after the other, and writes the numbers missing from each folder's main series into
// FILE.missing, one "prefix<TAB>depth<TAB>number" line each, as make_folder does.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "folder_mix.h"

int main(int argc, char* argv[]) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s FILE COUNT FOLDERS [PASSES]\n", argv[0]);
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
