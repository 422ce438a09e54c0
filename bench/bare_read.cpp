// The floor of listing a folder: the directory read with getdents64 and a 1 MiB buffer,
// counting the entries and doing nothing else with them. No tool that reads a folder can be
// faster than this; bench/run shows gapwarden's time beside it. Linux only.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 2;
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  unsigned long long entries = 0;
  for (;;) {
    const ssize_t got = getdents64(fd, buffer.data(), buffer.size());
    if (got < 0) {
      std::perror(argv[1]);
      return 2;
    }
    if (got == 0) break;
    for (ssize_t offset = 0; offset < got;) {
      dirent64 entry;
      std::memcpy(&entry, buffer.data() + offset, offsetof(dirent64, d_name));
      ++entries;
      offset += entry.d_reclen;
    }
  }
  close(fd);
  std::printf("%llu\n", entries);
  return 0;
}
