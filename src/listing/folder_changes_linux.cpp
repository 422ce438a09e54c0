// The change events of watched folders on Linux, from inotify. One inotify instance serves
// every folder; a changed name is looked at with stat once its events are read, so that the
// entry's state is the one it has then, whatever order its events came in.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "listing/folder_changes.h"
#include "listing/wildcard.h"

namespace {

// File systems that don't tell inotify of changes made elsewhere (another machine, a FUSE
// daemon): NFS, SMB and CIFS, FUSE, 9P, AFS, Ceph, Coda.
bool deliversEvents(const std::string& folder) {
  struct statfs info {};
  if (statfs(folder.c_str(), &info) != 0) return false;
  constexpr std::int64_t withoutEvents[] = {0x6969,     0x517B,     0xFF534D42,
                                            0xFE534D42, 0x65735546, 0x01021997,
                                            0x5346414F, 0x00C36400, 0x73757245};
  const auto type = static_cast<std::int64_t>(info.f_type) & 0xFFFFFFFF;
  return std::find(std::begin(withoutEvents), std::end(withoutEvents), type) ==
         std::end(withoutEvents);
}

// How long a burst is gathered: more events within the pause are taken with it, up to the
// longest wait.
constexpr int burstPauseMilliseconds = 20;
constexpr int longestBurstMilliseconds = 200;

}  // namespace

struct FolderChanges::State {
  struct Followed {
    std::size_t folder = 0;
    std::string path;  // ending with a separator
    std::string pattern;
    bool sizes = false;
    bool subfolders = false;
  };
  int fd = -1;
  std::map<int, Followed> byWatch;  // by watch descriptor
  std::map<std::size_t, int> watchOf;

  ~State() {
    if (fd >= 0) close(fd);
  }

  // Reads the events that are there; false when there were none.
  bool readEvents(std::set<std::pair<std::size_t, std::string>>& names,
                  std::vector<FolderChange>& changes) {
    alignas(inotify_event) char buffer[64 * 1024];
    bool any = false;
    for (;;) {
      const ssize_t length = read(fd, buffer, sizeof buffer);
      if (length <= 0) return any;
      any = true;
      for (ssize_t at = 0; at < length;) {
        inotify_event event{};
        std::memcpy(&event, buffer + at, sizeof event);
        const char* name = buffer + at + sizeof(inotify_event);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        take(event, event.len > 0 ? name : "", names, changes);
      }
    }
  }

  void take(const inotify_event& event, const char* name,
            std::set<std::pair<std::size_t, std::string>>& names,
            std::vector<FolderChange>& changes) {
    if ((event.mask & IN_Q_OVERFLOW) != 0) {
      for (const auto& [watch, followed] : byWatch) {
        changes.push_back({followed.folder, FolderChange::Kind::lost, {}});
      }
      return;
    }
    const auto found = byWatch.find(event.wd);
    if (found == byWatch.end()) return;
    const Followed& followed = found->second;
    if ((event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED)) != 0) {
      changes.push_back({followed.folder, FolderChange::Kind::gone, {}});
      if ((event.mask & IN_IGNORED) != 0) {
        watchOf.erase(followed.folder);
        byWatch.erase(found);
      }
      return;
    }
    const std::string_view entry = name;
    if (entry.empty() || entry.front() == '.') return;
    if ((event.mask & IN_ISDIR) != 0) {
      if (followed.subfolders) changes.push_back({followed.folder, FolderChange::Kind::lost, {}});
      return;
    }
    if (!matchesWildcard(entry, followed.pattern)) return;
    names.emplace(followed.folder, entry);
  }

  // The entry as the folder's listing would take it now.
  FolderChange lookAt(std::size_t folder, const std::string& name) const {
    const auto watch = watchOf.find(folder);
    FolderChange change{folder, FolderChange::Kind::absent, name};
    if (watch == watchOf.end()) return change;
    const Followed& followed = byWatch.at(watch->second);
    struct stat info {};
    if (stat((followed.path + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return change;
    change.kind = followed.sizes && info.st_size == 0 ? FolderChange::Kind::emptyFile
                                                      : FolderChange::Kind::file;
    return change;
  }
};

FolderChanges::FolderChanges() : state_(std::make_unique<State>()) {}
FolderChanges::~FolderChanges() = default;

void FolderChanges::unfollow(std::size_t folder) {
  const auto earlier = state_->watchOf.find(folder);
  if (earlier == state_->watchOf.end()) return;
  if (state_->fd >= 0) inotify_rm_watch(state_->fd, earlier->second);
  state_->byWatch.erase(earlier->second);
  state_->watchOf.erase(earlier);
}

bool FolderChanges::follow(std::size_t folder, const std::string& folderPart,
                           const std::string& pattern, bool sizes, bool subfolders) {
  const std::string path = folderPart.empty() ? "./" : folderPart;
  unfollow(folder);
  if (!deliversEvents(path)) return false;
  if (state_->fd < 0) state_->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (state_->fd < 0) return false;
  std::uint32_t mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                       IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK | IN_ATTRIB;
  // A file of zero bytes counts as missing until it is written.
  if (sizes) mask |= IN_CLOSE_WRITE | IN_MODIFY;
  const int watch = inotify_add_watch(state_->fd, path.c_str(), mask);
  if (watch < 0) return false;
  // The same folder under two paths shares one watch descriptor: the later path's index wins.
  state_->byWatch[watch] = {folder, path, pattern, sizes, subfolders};
  state_->watchOf[folder] = watch;
  return true;
}

void FolderChanges::wait(std::chrono::milliseconds wait, std::vector<FolderChange>& changes) {
  if (state_->fd < 0 || state_->byWatch.empty()) {
    poll(nullptr, 0, static_cast<int>(wait.count()));
    return;
  }
  pollfd events{state_->fd, POLLIN, 0};
  if (poll(&events, 1, static_cast<int>(wait.count())) <= 0) return;
  std::set<std::pair<std::size_t, std::string>> names;
  const std::size_t before = changes.size();
  state_->readEvents(names, changes);
  // A burst (a copy, a render of many small frames) is taken in one piece.
  for (int waited = 0; waited < longestBurstMilliseconds; waited += burstPauseMilliseconds) {
    if (poll(&events, 1, burstPauseMilliseconds) <= 0) break;
    state_->readEvents(names, changes);
  }
  // A folder that is gone or lost is read again whole: its names' own changes don't count.
  std::set<std::size_t> readAgain;
  for (std::size_t c = before; c < changes.size(); ++c) readAgain.insert(changes[c].folder);
  for (const auto& [folder, name] : names) {
    if (readAgain.contains(folder)) continue;
    changes.push_back(state_->lookAt(folder, name));
  }
}
