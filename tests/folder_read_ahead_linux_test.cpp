// The reads of a large folder made ahead on a thread: every entry once and in the folder's
// order, over more reads than there are buffers, and a reader left at any point.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/folder_read_ahead_linux.h"
#include "support/temp_folder.h"

namespace {

// Small reads, so that a small folder takes many of them.
constexpr std::size_t readBytes = 4096;

std::vector<std::string> namesIn(const char* data, ssize_t got) {
  std::vector<std::string> names;
  for (ssize_t at = 0; at < got;) {
    const auto* record = reinterpret_cast<const dirent64*>(data + at);
    names.emplace_back(record->d_name);
    at += record->d_reclen;
  }
  return names;
}

// The folder's entries as one read after the other gives them.
std::vector<std::string> readInTurn(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::vector<char> buffer(readBytes);
  std::vector<std::string> names;
  for (ssize_t got; (got = getdents64(fd, buffer.data(), buffer.size())) > 0;) {
    for (std::string& name : namesIn(buffer.data(), got)) names.push_back(std::move(name));
  }
  close(fd);
  return names;
}

class LargeFolder : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 1500; ++i) folder_.addFile("frame_" + std::to_string(i) + ".exr");
    fd_ = open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override { close(fd_); }

  TempFolder folder_;
  int fd_ = -1;
};

}  // namespace

TEST_F(LargeFolder, HandsOutEveryEntryOnceInTheFoldersOrder) {
  const std::vector<std::string> expected = readInTurn(folder_.path().string());
  ASSERT_GT(expected.size(), 1500u);
  std::vector<std::string> names;
  int reads = 0;
  {
    FolderReadAhead ahead(fd_, readBytes);
    ASSERT_TRUE(ahead.start());
    for (;;) {
      const FolderReadAhead::Read read = ahead.next();
      ASSERT_GE(read.got, 0) << read.error;
      if (read.got == 0) break;
      ++reads;
      for (std::string& name : namesIn(read.data, read.got)) names.push_back(std::move(name));
    }
  }
  EXPECT_GT(reads, 8);  // more reads than buffers: each buffer was given back and read into again
  EXPECT_EQ(names, expected);
}

TEST_F(LargeFolder, StopsWhenLeftAtAnyRead) {
  // Left before its first read is taken, after one, and after several: the thread may wait
  // for a buffer to be given back, or be in a read; either way it ends.
  for (const int taken : {0, 1, 6}) {
    SCOPED_TRACE(taken);
    lseek(fd_, 0, SEEK_SET);
    FolderReadAhead ahead(fd_, readBytes);
    ASSERT_TRUE(ahead.start());
    for (int i = 0; i < taken; ++i) EXPECT_GT(ahead.next().got, 0);
  }
}

TEST_F(LargeFolder, TellsAFailedRead) {
  // A descriptor that is no folder: the first read fails, and says why.
  const int file = open((folder_.path() / "frame_1.exr").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  {
    FolderReadAhead ahead(file, readBytes);
    ASSERT_TRUE(ahead.start());
    const FolderReadAhead::Read read = ahead.next();
    EXPECT_EQ(read.got, -1);
    EXPECT_EQ(read.error, ENOTDIR);
  }
  close(file);
}
