// Faults for the real binary, loaded into it with LD_PRELOAD: directory reads and writes to
// standard output fail the way a failing disk, a full disk or a closed pipe makes them fail,
// in the binary that users run, through the same calls. Set by environment variables, read
// once at load:
//
//   GAPWARDEN_FAULT_READ_FOLDER=PATH  only reads of this folder count and fail (Wine reads
//                                     many folders of its own); every folder unless set
//   GAPWARDEN_FAULT_READ_AFTER=N      the directory read after N entries ("." and ".."
//                                     count) fails, and so does every read after it, ...
//   GAPWARDEN_FAULT_READ_ERROR=NAME   ... with this error (EIO unless set: EIO, EACCES, ...),
//   GAPWARDEN_FAULT_READ_RUN=COMMAND  ... or, instead, runs this shell command once and goes on
//   GAPWARDEN_FAULT_READ_ONCE=1       the read at the fault fails, and the reads after it go on
//                                     (as after a signal that interrupted it)
//   GAPWARDEN_FAULT_TYPES_UNKNOWN=1   directory reads tell every entry's type as unknown, as
//                                     some file systems do, so that each entry costs a stat
//   GAPWARDEN_FAULT_STAT_NAME=NAME    fstatat or stat of an entry of this name fails ...
//   GAPWARDEN_FAULT_STAT_ERROR=NAME   ... with this error (EIO unless set)
//   GAPWARDEN_FAULT_READ_DELAY_MS=M   each directory read waits M ms first, and hands out a
//                                     single entry (readdir does anyway)
//   GAPWARDEN_FAULT_WRITE_AFTER=N     once N bytes went to standard output, writes to it fail
//   GAPWARDEN_FAULT_WRITE_ERROR=NAME  with this error (ENOSPC unless set; EPIPE also raises
//                                     SIGPIPE, as the system does)
//   GAPWARDEN_FAULT_STAT_HOLD=FILE    stat() waits as long as this file exists, as on a mount
//                                     that hangs
//   GAPWARDEN_FAULT_NO_INOTIFY=1      inotify_init1 fails (EMFILE), as when the user's
//                                     instances are used up: a watch gets no events
//
// readdir, readdir64 and getdents64 are all caught, so that the faults stay whichever of them
// the listing uses; so are fstatat and fstatat64.
#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct Fault {
  long after = -1;  // entries or bytes before the fault; -1: none
  int error = 0;
};

struct Settings {
  bool oneFolder = false;
  dev_t folderDevice = 0;
  ino_t folderInode = 0;
  Fault read;
  const char* readCommand = nullptr;
  bool readFailsOnce = false;
  bool typesUnknown = false;
  long readDelayMilliseconds = 0;
  const char* statName = nullptr;
  int statError = 0;
  Fault write;
  const char* statHold = nullptr;
  bool noInotify = false;
};

Settings settings;
std::atomic<long> entriesRead{0};
std::atomic<long> bytesWritten{0};
std::atomic<bool> faultPassed{false};  // its command has run, or it failed once

int errorNamed(const char* name, int fallback) {
  if (name == nullptr || *name == '\0') return fallback;
  struct Named {
    const char* name;
    int error;
  };
  static const Named known[] = {{"EIO", EIO},       {"EACCES", EACCES}, {"ENOENT", ENOENT},
                                {"ENOSPC", ENOSPC}, {"EPIPE", EPIPE},   {"EBADF", EBADF},
                                {"EDQUOT", EDQUOT}, {"ENOMEM", ENOMEM}, {"ESTALE", ESTALE},
                                {"EINTR", EINTR},   {"ELOOP", ELOOP},   {"ENOTDIR", ENOTDIR}};
  for (const Named& entry : known) {
    if (std::strcmp(entry.name, name) == 0) return entry.error;
  }
  return std::atoi(name);
}

long numberNamed(const char* variable) {
  const char* text = std::getenv(variable);
  return text == nullptr || *text == '\0' ? -1 : std::atol(text);
}

__attribute__((constructor)) void readSettings() {
  if (const char* folder = std::getenv("GAPWARDEN_FAULT_READ_FOLDER")) {
    struct stat info {};
    settings.oneFolder = true;
    if (stat(folder, &info) == 0) {
      settings.folderDevice = info.st_dev;
      settings.folderInode = info.st_ino;
    }
  }
  settings.read.after = numberNamed("GAPWARDEN_FAULT_READ_AFTER");
  settings.read.error = errorNamed(std::getenv("GAPWARDEN_FAULT_READ_ERROR"), EIO);
  settings.readCommand = std::getenv("GAPWARDEN_FAULT_READ_RUN");
  settings.readFailsOnce = numberNamed("GAPWARDEN_FAULT_READ_ONCE") > 0;
  settings.typesUnknown = numberNamed("GAPWARDEN_FAULT_TYPES_UNKNOWN") > 0;
  settings.statName = std::getenv("GAPWARDEN_FAULT_STAT_NAME");
  settings.statError = errorNamed(std::getenv("GAPWARDEN_FAULT_STAT_ERROR"), EIO);
  settings.readDelayMilliseconds = numberNamed("GAPWARDEN_FAULT_READ_DELAY_MS");
  settings.write.after = numberNamed("GAPWARDEN_FAULT_WRITE_AFTER");
  settings.write.error = errorNamed(std::getenv("GAPWARDEN_FAULT_WRITE_ERROR"), ENOSPC);
  settings.statHold = std::getenv("GAPWARDEN_FAULT_STAT_HOLD");
  settings.noInotify = numberNamed("GAPWARDEN_FAULT_NO_INOTIFY") > 0;
}

void waitWhileHeld() {
  if (settings.statHold == nullptr) return;
  while (access(settings.statHold, F_OK) == 0) {
    timespec pause{0, 10 * 1000000};
    nanosleep(&pause, nullptr);
  }
}

template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool isFaultyFolder(int fd) {
  if (!settings.oneFolder) return true;
  struct stat info {};
  return fstat(fd, &info) == 0 && info.st_dev == settings.folderDevice &&
         info.st_ino == settings.folderInode;
}

void waitBeforeRead() {
  if (settings.readDelayMilliseconds <= 0) return;
  const long delay = settings.readDelayMilliseconds;
  timespec pause{delay / 1000, delay % 1000 * 1000000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// Entries the next read may still deliver before the fault, or -1 for any number: no fault
// is set, or it has passed.
long entriesAllowed() {
  if (settings.read.after < 0 || faultPassed) return -1;
  return std::max(0L, settings.read.after - entriesRead.load());
}

// At the fault: true when the read is to fail (errno set), false when it goes on after the
// command has run.
bool readFails() {
  if (settings.readCommand == nullptr) {
    if (settings.readFailsOnce) faultPassed = true;
    errno = settings.read.error;
    return true;
  }
  const int saved = errno;
  unsetenv("LD_PRELOAD");  // the command's own directory reads are its own
  [[maybe_unused]] const int status = std::system(settings.readCommand);
  faultPassed = true;
  errno = saved;
  return false;
}

template <class Entry>
Entry* readEntry(DIR* directory, const char* name) {
  static const auto real = next<Entry* (*)(DIR*)>(name);
  if (!isFaultyFolder(dirfd(directory))) return real(directory);
  waitBeforeRead();
  if (entriesAllowed() == 0 && readFails()) return nullptr;
  Entry* entry = real(directory);
  if (entry != nullptr) ++entriesRead;
  if (entry != nullptr && settings.typesUnknown) entry->d_type = DT_UNKNOWN;
  return entry;
}

// Whether a stat of this path is to fail: its last component is the name set.
bool statFails(const char* path) {
  if (settings.statName == nullptr) return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, settings.statName) == 0;
}

}  // namespace

extern "C" {

dirent* readdir(DIR* directory) { return readEntry<dirent>(directory, "readdir"); }

dirent64* readdir64(DIR* directory) { return readEntry<dirent64>(directory, "readdir64"); }

ssize_t getdents64(int fd, void* buffer, size_t size) {
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("getdents64");
  if (!isFaultyFolder(fd)) return real(fd, buffer, size);
  waitBeforeRead();
  if (entriesAllowed() == 0 && readFails()) return -1;
  // The entries this read may deliver, -1 for any number. Slowed, each entry comes from a
  // read of its own, as readdir hands them out: a slowed folder then takes as long whichever
  // of the two the listing uses.
  long budget = entriesAllowed();
  if (settings.readDelayMilliseconds > 0) budget = budget < 0 ? 1 : std::min(budget, 1L);
  const ssize_t got = real(fd, buffer, size);
  if (got <= 0) return got;
  // Keep only the entries allowed; the next read starts after the last one kept.
  auto* bytes = static_cast<char*>(buffer);
  ssize_t kept = 0;
  const dirent64* last = nullptr;
  for (long taken = 0; kept < got && (budget < 0 || taken < budget); ++taken) {
    last = reinterpret_cast<const dirent64*>(bytes + kept);
    kept += last->d_reclen;
    ++entriesRead;
  }
  if (kept < got) lseek(fd, last->d_off, SEEK_SET);
  if (settings.typesUnknown) {
    for (ssize_t at = 0; at < kept;) {
      auto* record = reinterpret_cast<dirent64*>(bytes + at);
      record->d_type = DT_UNKNOWN;
      at += record->d_reclen;
    }
  }
  return kept;
}

int fstatat(int folderFd, const char* path, struct stat* info, int flags) {
  static const auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  if (statFails(path)) {
    errno = settings.statError;
    return -1;
  }
  return real(folderFd, path, info, flags);
}

int fstatat64(int folderFd, const char* path, struct stat64* info, int flags) {
  static const auto real = next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  if (statFails(path)) {
    errno = settings.statError;
    return -1;
  }
  return real(folderFd, path, info, flags);
}

int stat(const char* path, struct stat* info) {
  static const auto real = next<int (*)(const char*, struct stat*)>("stat");
  waitWhileHeld();
  if (statFails(path)) {
    errno = settings.statError;
    return -1;
  }
  return real(path, info);
}

ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd != STDOUT_FILENO || settings.write.after < 0) return real(fd, data, size);
  const long left = settings.write.after - bytesWritten.load();
  if (left <= 0) {
    if (settings.write.error == EPIPE) raise(SIGPIPE);
    errno = settings.write.error;
    return -1;
  }
  // A write that reaches the limit goes out in part, as on a disk that fills up.
  const ssize_t written = real(fd, data, std::min(size, static_cast<size_t>(left)));
  if (written > 0) bytesWritten += written;
  return written;
}

int inotify_init1(int flags) {
  static const auto real = next<int (*)(int)>("inotify_init1");
  if (!settings.noInotify) return real(flags);
  errno = EMFILE;
  return -1;
}

}  // extern "C"
