// A slow file system for the benchmarks: passes a real folder through FUSE, read-only, and
// waits a given time before answering each directory read (and, if asked, each stat), as a
// file server does for its round trip.
//
//   gapwarden_slow_fs SOURCE MOUNTPOINT READ_DELAY_MS [STAT_DELAY_MS] [FUSE OPTIONS...]
//
// Each directory read the kernel asks for (a page of entries) waits READ_DELAY_MS, so a large
// folder costs a round trip per page, as NFS's READDIR does. Unmount with fusermount3 -u.
#define FUSE_USE_VERSION 35
#include <dirent.h>
#include <fcntl.h>
#include <fuse3/fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string source;
std::chrono::microseconds readDelay{0};
std::chrono::microseconds statDelay{0};

std::string real(const char* path) { return source + path; }

// A folder's entries, read once at opendir and handed out page by page.
struct OpenFolder {
  std::vector<std::string> names;
  std::vector<struct stat> kinds;  // only st_mode and st_ino are set
};

int getAttributes(const char* path, struct stat* attributes, fuse_file_info*) {
  if (statDelay.count() > 0) std::this_thread::sleep_for(statDelay);
  return lstat(real(path).c_str(), attributes) == 0 ? 0 : -errno;
}

int readLink(const char* path, char* buffer, size_t size) {
  const ssize_t length = readlink(real(path).c_str(), buffer, size - 1);
  if (length < 0) return -errno;
  buffer[length] = '\0';
  return 0;
}

int openFolder(const char* path, fuse_file_info* info) {
  DIR* folder = opendir(real(path).c_str());
  if (folder == nullptr) return -errno;
  auto* open = new OpenFolder;
  while (const dirent* entry = readdir(folder)) {
    struct stat kind {};
    kind.st_ino = entry->d_ino;
    kind.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    open->names.emplace_back(entry->d_name);
    open->kinds.push_back(kind);
  }
  closedir(folder);
  info->fh = reinterpret_cast<std::uint64_t>(open);
  return 0;
}

int readFolder(const char*, void* buffer, fuse_fill_dir_t fill, off_t offset, fuse_file_info* info,
               fuse_readdir_flags) {
  std::this_thread::sleep_for(readDelay);
  const auto* open = reinterpret_cast<const OpenFolder*>(info->fh);
  for (auto i = static_cast<std::size_t>(offset); i < open->names.size(); ++i) {
    if (fill(buffer, open->names[i].c_str(), &open->kinds[i], static_cast<off_t>(i + 1),
             static_cast<fuse_fill_dir_flags>(0)) != 0) {
      break;  // the page is full: the kernel asks again from here
    }
  }
  return 0;
}

int releaseFolder(const char*, fuse_file_info* info) {
  delete reinterpret_cast<OpenFolder*>(info->fh);
  return 0;
}

int openFile(const char* path, fuse_file_info* info) {
  const int file = open(real(path).c_str(), O_RDONLY);
  if (file < 0) return -errno;
  info->fh = static_cast<std::uint64_t>(file);
  return 0;
}

int readFile(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* info) {
  const ssize_t read = pread(static_cast<int>(info->fh), buffer, size, offset);
  return read < 0 ? -errno : static_cast<int>(read);
}

int releaseFile(const char*, fuse_file_info* info) {
  close(static_cast<int>(info->fh));
  return 0;
}

void* start(fuse_conn_info*, fuse_config* config) {
  // The kernel may keep what it was told, as a client of a file server does for a while; the
  // directory reads still go through, since the folders are read once each.
  config->entry_timeout = 60;
  config->attr_timeout = 60;
  config->use_ino = 1;
  return nullptr;
}

std::chrono::microseconds milliseconds(const char* text) {
  return std::chrono::microseconds(static_cast<long long>(std::atof(text) * 1000));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: %s SOURCE MOUNTPOINT READ_DELAY_MS [STAT_DELAY_MS] [FUSE OPTIONS...]\n",
                 argv[0]);
    return 1;
  }
  char* resolved = realpath(argv[1], nullptr);
  if (resolved == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  source = resolved;
  std::free(resolved);
  readDelay = milliseconds(argv[3]);
  int first = 4;
  if (argc > 4 && argv[4][0] != '-') statDelay = milliseconds(argv[first++]);

  fuse_operations operations{};
  operations.getattr = getAttributes;
  operations.readlink = readLink;
  operations.opendir = openFolder;
  operations.readdir = readFolder;
  operations.releasedir = releaseFolder;
  operations.open = openFile;
  operations.read = readFile;
  operations.release = releaseFile;
  operations.init = start;

  // Many requests at once: the point is to see how many reads a client keeps in flight.
  std::vector<char*> arguments = {argv[0], argv[2], const_cast<char*>("-o"),
                                  const_cast<char*>("ro,default_permissions,max_threads=1024")};
  for (int i = first; i < argc; ++i) arguments.push_back(argv[i]);
  return fuse_main(static_cast<int>(arguments.size()), arguments.data(), &operations, nullptr);
}
