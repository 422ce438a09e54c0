// The change events where the platform gives none: nothing is followed, and the wait is a
// sleep, so that the caller's reading of the folders paces itself.
#include <thread>

#include "listing/folder_changes.h"

struct FolderChanges::State {};

FolderChanges::FolderChanges() = default;
FolderChanges::~FolderChanges() = default;

bool FolderChanges::follow(std::size_t, const std::string&, const std::string&, bool, bool) {
  return false;
}

void FolderChanges::unfollow(std::size_t) {}

void FolderChanges::wait(std::chrono::milliseconds wait, std::vector<FolderChange>&) {
  std::this_thread::sleep_for(wait);
}
