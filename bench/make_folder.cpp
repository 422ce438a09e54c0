// Makes a benchmark folder of empty files and writes the numbers that are missing from its
// series into FOLDER.missing beside it, one "prefix<TAB>depth<TAB>number" line each. The
// folder holds the usual mix of series, or with "gaps" one series that misses every other
// number.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "folder_mix.h"

int main(int argc, char* argv[]) {
  const bool gaps = argc == 4 && std::strcmp(argv[3], "gaps") == 0;
  if (argc != 3 && !gaps) {
    std::fprintf(stderr, "usage: %s FOLDER COUNT [gaps]\n", argv[0]);
    return 1;
  }
  std::string folder = argv[1];
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const std::size_t count = std::strtoull(argv[2], nullptr, 10);

  if (mkdir(folder.c_str(), 0755) != 0) {
    std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), std::strerror(errno));
    return 1;
  }
  const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (folderFd < 0) {
    std::fprintf(stderr, "cannot open %s: %s\n", folder.c_str(), std::strerror(errno));
    return 1;
  }
  const FolderMix mix = gaps ? makeGapEveryOther(count) : makeFolderMix(count);
  for (const std::string& name : mix.names) {
    const int fd = openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      std::fprintf(stderr, "cannot make %s: %s\n", name.c_str(), std::strerror(errno));
      return 1;
    }
    close(fd);
  }
  close(folderFd);

  const std::string missingPath = folder + ".missing";
  std::FILE* missing = std::fopen(missingPath.c_str(), "w");
  if (missing == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", missingPath.c_str());
    return 1;
  }
  for (const MissingMember& member : mix.missing) {
    std::fprintf(missing, "%s\t%d\t%llu\n", member.prefix.c_str(), member.depth,
                 static_cast<unsigned long long>(member.number));
  }
  std::fclose(missing);
  std::printf("%zu files in %s, %zu numbers missing (listed in %s)\n", mix.names.size(),
              folder.c_str(), mix.missing.size(), missingPath.c_str());
  return 0;
}
