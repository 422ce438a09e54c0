// A temporary folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

class TempFolder {
 public:
  TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}
  // A new folder inside the given one.
  explicit TempFolder(const std::filesystem::path& base);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder's path with a separator at the end, as the tool shows folder parts.
  std::string withSeparator() const;

  // Creates empty files (and the folders they need) by relative path.
  void addFiles(std::initializer_list<std::string> names) const;
  void addFile(const std::string& name) const;
  void addFolder(const std::string& name) const;

 private:
  std::filesystem::path path_;
};
