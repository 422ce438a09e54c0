/*
 * Runs the folder listing against real files, links and pipes in temporary folders. Most tests
 * create names, list the folder with a pattern appended to its path and compare the whole result,
 * so an extra name fails as surely as a lost one. The checks for control bytes and for a folder's
 * existence are also called directly, without a listing.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Sorted because a folder returns its entries in no fixed order. Expected lists must therefore be
// in byte order: img1.jpg comes before img10.jpg, as "." is less than "0", and UTF-8 letters come
// last.
std::vector<std::string> listed(const std::string& searchPath) {
  NameList names;
  listFolder(searchPath, names);
  std::vector<std::string> sorted;
  for (std::size_t i = 0; i < names.size(); ++i) sorted.emplace_back(names[i]);
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace

TEST(PosixListing, ListsOrdinaryFilesOnly) {
  TempFolder folder;
  folder.addFiles({"page1.jpg", "page2.jpg", ".hidden3.jpg", "sub4/page5.jpg"});
  fs::create_symlink(folder.path() / "page1.jpg", folder.path() / "link6.jpg");
  fs::create_symlink(folder.path() / "gone.jpg", folder.path() / "broken7.jpg");
  fs::create_directory_symlink(folder.path() / "sub4", folder.path() / "dirlink8");
  // Asserted, since without the pipe the test would pass without having tried one.
  ASSERT_EQ(mkfifo((folder.path() / "fifo9").c_str(), 0600), 0);
  EXPECT_EQ(listed(folder.withSeparator() + "*"),
            (std::vector<std::string>{"link6.jpg", "page1.jpg", "page2.jpg"}));

  TempFolder onlyHiddenAndFolders;
  onlyHiddenAndFolders.addFiles({".a1", "b2/c3"});
  EXPECT_TRUE(listed(onlyHiddenAndFolders.withSeparator() + "*").empty());
  // A folder that doesn't exist gives an empty list too, so emptiness alone doesn't tell the two
  // apart.
  EXPECT_TRUE(listed(folder.withSeparator() + "missing/*").empty());
}

TEST(PosixListing, ListsEveryFileOfAFolderOfManyReads) {
  // Some 2.5 MB of directory entries: read in several large reads, the later ones made ahead
  // while the entries of the one before are taken.
  TempFolder folder;
  const std::string stem(100, 'x');
  std::vector<std::string> expected;
  for (int i = 0; i < 20000; ++i) expected.push_back(stem + std::to_string(i) + ".exr");
  for (const std::string& name : expected) folder.addFile(name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed(folder.withSeparator() + "*"), expected);
}

TEST(PosixListing, MatchesPatterns) {
  TempFolder folder;
  folder.addFiles({"img1.jpg", "img2.JPG", "img\xc3\xa9.jpg", "img10.jpg", "cap1.png"});
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // Matching heeds case, and "?" takes one character, not one byte: it matches the two bytes of
  // \xc3\xa9 but not the "10" of img10.jpg.
  const Case cases[] = {
      {"*.jpg", {"img1.jpg", "img10.jpg", "img\xc3\xa9.jpg"}},
      {"img?.jpg", {"img1.jpg", "img\xc3\xa9.jpg"}},
      {"*.JPG", {"img2.JPG"}},
      {"cap*", {"cap1.png"}},
      {"none*", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(listed(folder.withSeparator() + c.pattern), c.names);
  }
}

TEST(PosixListing, ShowsControlBytesAsQuestionMarks) {
  TempFolder folder;
  // The literal is split after \x7f because a hex escape would otherwise take in the 4 as another
  // digit.
  folder.addFiles({"a\tb1.jpg", "line\nbreak2.jpg", "esc\x1b[31m3.jpg", "del\x7f" "4.jpg"});
  EXPECT_EQ(listed(folder.withSeparator() + "*"),
            (std::vector<std::string>{"a?b1.jpg", "del?4.jpg", "esc?[31m3.jpg", "line?break2.jpg"}));
  EXPECT_EQ(maskControlBytes("/x\r\n/\xc3\xa9/"), "/x?\?/\xc3\xa9/");
}

TEST(PosixListing, FindsAControlByteAtEveryPlaceOfANameOfAnyLength) {
  // Names are looked at eight bytes at a time, the last word overlapping the one before.
  for (std::size_t length = 1; length <= 19; ++length) {
    const std::string plain(length, 'x');
    EXPECT_FALSE(hasControlBytes(plain)) << length;
    EXPECT_FALSE(hasControlBytes(plain + "\xc3\xa9")) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const char control : {'\x01', '\x1f', '\x7f'}) {
        std::string name = plain;
        name[at] = control;
        EXPECT_TRUE(hasControlBytes(name)) << length << " " << at;
      }
      std::string c1 = plain;
      // The pair makes the name a byte longer and can straddle two words: at place 7, C2 ends the
      // first eight bytes and 9B starts the next.
      c1.replace(at, 1, "\xc2\x9b");
      EXPECT_TRUE(hasControlBytes(c1)) << length << " " << at;
    }
  }
}

TEST(PosixListing, TellsWhetherAFolderExists) {
  TempFolder folder;
  folder.addFiles({"readme.txt", "sub/x1"});
  struct Case {
    std::string folderPart;
    bool exists;
  };
  const Case cases[] = {
      {folder.withSeparator(), true},
      {folder.withSeparator() + "sub/", true},
      {"/", true},
      {folder.withSeparator() + "readme.txt/", false},
      {folder.withSeparator() + "missing/", false},
      {"", false},
      {folder.withSeparator() + "s*/", false},
      {folder.withSeparator() + "su?/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folderPart);
    EXPECT_EQ(folderExists(c.folderPart), c.exists);
  }
}
