/*
 * Gives a test its own uniquely named folder, fills it on request, and deletes it in the
 * destructor.
 */
#include "support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

TempFolder::TempFolder(const fs::path& base) {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;;) {
    path_ = base / ("gapwarden-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::error_code error;
    // False for a name already taken; the next round then tries a higher counter. The base must
    // already exist.
    if (fs::create_directory(path_, error)) break;
  }
}

TempFolder::~TempFolder() {
  std::error_code error;
  // Restores the owner's rights a test may have removed, so that deletion can work.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(path_, error);
}

std::string TempFolder::withSeparator() const {
  // Appending an empty part adds just the separator.
  return (path_ / "").string();
}

void TempFolder::addFiles(std::initializer_list<std::string> names) const {
  for (const std::string& name : names) addFile(name);
}

void TempFolder::addFile(const std::string& name) const {
  const fs::path file = path_ / name;
  // The stream creates no folders, so "a/b.txt" needs "a" first.
  fs::create_directories(file.parent_path());
  std::ofstream{file};
}

void TempFolder::addFolder(const std::string& name) const { fs::create_directories(path_ / name); }
