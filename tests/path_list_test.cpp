#include "listing/path_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr PathRules posixRules = {"/", "./", true, WildcardRule::posix};
constexpr PathRules windowsRules = {"\\/", ".\\", false, WildcardRule::windows};

struct ReadList {
  std::map<std::string, std::vector<std::string>> folders;  // each folder's names, in list order
  std::vector<std::string> order;                           // the folders in path order
  std::vector<std::pair<std::uint64_t, LineProblem>> badLines;
};

// Feeds the list to a reader `chunk` bytes at a time, as reads of a pipe may come.
ReadList readList(std::string_view text, PathListSetup setup, std::size_t chunk = 1 << 20) {
  PathListReader reader(std::move(setup));
  ReadList result;
  auto collectBadLines = [&] {
    for (const BadLine& line : reader.takeBadLines()) {
      result.badLines.emplace_back(line.number, line.problem);
    }
  };
  for (std::size_t at = 0; at < text.size();) {
    const std::span<char> room = reader.room();
    const std::size_t count = std::min({chunk, room.size(), text.size() - at});
    std::memcpy(room.data(), text.data() + at, count);
    reader.add(count);
    at += count;
    collectBadLines();
  }
  reader.finish();
  collectBadLines();
  for (const PathListFolder* folder : reader.foldersInPathOrder(PrefixFolding::utf8)) {
    result.order.push_back(folder->path);
    std::vector<std::string>& names = result.folders[folder->path];
    for (std::size_t i = 0; i < folder->names.size(); ++i) names.emplace_back(folder->names[i]);
  }
  return result;
}

PathListSetup plainSetup(char lineEnd = '\n') {
  PathListSetup setup;
  setup.lineEnd = lineEnd;
  setup.rules = posixRules;
  return setup;
}

using Folders = std::map<std::string, std::vector<std::string>>;

}  // namespace

TEST(PathList, GroupsTheNamesByFolderWithTheListingsFilters) {
  const std::string list =
      "/r/a/f1.exr\n"
      "/r/a/f2.exr\r\n"      // a CR LF line end
      "\n"                   // empty: skipped
      "/r/b/\n"              // a folder's own line: no file
      "/r/a/.hidden3.exr\n"  // a hidden name, as the listing leaves it out
      "/r/a/..\n"
      "top1.jpg\n"  // no folder: the current one
      "./top2.jpg\n"
      "/r/b/esc\x1b[31m4\n"  // control bytes shown as "?", as a listed name's
      "/r/a/f4.exr";         // the last line without its line end
  const ReadList read = readList(list, plainSetup());
  EXPECT_EQ(read.folders, (Folders{{"/r/a/", {"f1.exr", "f2.exr", "f4.exr"}},
                                   {"/r/b/", {"esc?[31m4"}},
                                   {"./", {"top1.jpg", "top2.jpg"}}}));
  EXPECT_TRUE(read.badLines.empty());
  // Every way of cutting the list into reads gives the same.
  for (std::size_t chunk = 1; chunk <= 24; ++chunk) {
    SCOPED_TRACE(chunk);
    const ReadList cut = readList(list, plainSetup(), chunk);
    EXPECT_EQ(cut.folders, read.folders);
    EXPECT_EQ(cut.order, read.order);
  }
}

TEST(PathList, SkipsBadLinesAndNamesThem) {
  const std::string longest(longestListLine - 3, 'x');
  const std::string tooLong(longestListLine + 1, 'y');
  const std::string list = "a/" + longest + "1\r\n" +      // 4096 bytes and a CR LF: kept
                           "a/" + tooLong + "\n" +         // line 2
                           std::string("a/n\0ul2\n", 8) +  // line 3: a NUL, and lines end with LF
                           "a/ok3\n" +                     //
                           "a/" + tooLong;                 // line 5, unfinished: too long as well
  const std::vector<std::pair<std::uint64_t, LineProblem>> expected = {
      {2, LineProblem::tooLong}, {3, LineProblem::holdsNul}, {5, LineProblem::tooLong}};
  for (std::size_t chunk : {std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
    SCOPED_TRACE(chunk);
    const ReadList read = readList(list, plainSetup(), chunk);
    EXPECT_EQ(read.folders, (Folders{{"a/", {longest + "1", "ok3"}}}));
    EXPECT_EQ(read.badLines, expected);
  }
}

TEST(PathList, TellsAListOfPathsThatEndWithNulFromALongLine) {
  std::string print0;
  while (print0.size() < 3 * longestListLine) print0 += std::string("a/f1.jpg\0", 9);
  for (std::size_t chunk : {std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
    SCOPED_TRACE(chunk);
    const ReadList read = readList(print0 + "\n" + std::string(5000, 'x') + "\n", plainSetup(), chunk);
    EXPECT_EQ(read.badLines, (std::vector<std::pair<std::uint64_t, LineProblem>>{
                                 {1, LineProblem::holdsNul}, {2, LineProblem::tooLong}}));
  }
}

TEST(PathList, TellsWhetherMostLinesOfAPlainListAreOfAwsS3Ls) {
  const std::string s3Line = "2024-06-01 12:34:56       1234 r/f1.exr\n";
  struct Case {
    std::string list;
    ListFormat format;
  };
  const Case cases[] = {
      {s3Line + s3Line + "r/f2.exr\n", ListFormat::s3ls},
      {s3Line + "r/f2.exr\nr/f3.exr\n", ListFormat::plain},
      {"                           PRE r/\n" + s3Line, ListFormat::s3ls},
      {"", ListFormat::plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    PathListReader reader(plainSetup());
    const std::span<char> room = reader.room();
    std::memcpy(room.data(), c.list.data(), c.list.size());
    reader.add(c.list.size());
    reader.finish();
    EXPECT_EQ(reader.formatOfMostLines(), c.format);
  }
}

TEST(PathList, ReadsNulSeparatedPathsAsTheyAre) {
  // As find -print0 writes them: a line feed and a CR are bytes of a name.
  const char bytes[] = "d/a\nb1\0d/c2\r\0d/e3";
  const std::string list(bytes, sizeof bytes - 1);
  const ReadList read = readList(list, plainSetup('\0'));
  EXPECT_EQ(read.folders, (Folders{{"d/", {"a?b1", "c2?", "e3"}}}));
  EXPECT_TRUE(read.badLines.empty());
}

TEST(PathList, ReadsTheLinesOfEachFormat) {
  struct Case {
    ListFormat format;
    const char* line;
    bool inFormat;
    const char* path;  // empty: the line names no file
  };
  const Case cases[] = {
      // aws s3 ls --recursive: the size right-aligned in ten columns, then the key.
      {ListFormat::s3ls, "2024-06-01 12:34:56    1048576 renders/sq010/frame_0001.exr", true,
       "renders/sq010/frame_0001.exr"},
      {ListFormat::s3ls, "2024-06-01 12:34:56          0 renders/my frame 2.exr", true,
       "renders/my frame 2.exr"},
      {ListFormat::s3ls, "2024-06-01 12:34:56 12345678901 big_3.exr", true, "big_3.exr"},
      {ListFormat::s3ls, "2024-06-01 12:34:56 1234567890 ten_4.exr", true, "ten_4.exr"},
      {ListFormat::s3ls, "2024-06-01 12:34:56         12  lead_5.exr", true, " lead_5.exr"},
      // --human-readable sizes; a key that starts like a unit after a plain size.
      {ListFormat::s3ls, "2024-06-01 12:34:56    1.2 KiB a/frame_6.exr", true, "a/frame_6.exr"},
      {ListFormat::s3ls, "2024-06-01 12:34:56    5 Bytes a/frame_7.exr", true, "a/frame_7.exr"},
      {ListFormat::s3ls, "2024-06-01 12:34:56          5 Bytes 8.exr", true, "Bytes 8.exr"},
      // Prefixes, and the totals of --summarize.
      {ListFormat::s3ls, "                           PRE renders/", true, ""},
      {ListFormat::s3ls, "Total Objects: 3", true, ""},
      {ListFormat::s3ls, "   Total Size: 3145728", true, ""},
      {ListFormat::s3ls, "renders/frame_0001.exr", false, ""},
      {ListFormat::s3ls, "2024-06-01 12:34:56 x renders/frame_0001.exr", false, ""},
      {ListFormat::s3ls, "2024-06-01 12:34:56          5 ", false, ""},
      // gsutil ls -r: a URL a line, and each folder's own line before its objects.
      {ListFormat::url, "gs://bucket/renders/frame_0001.exr", true,
       "gs://bucket/renders/frame_0001.exr"},
      {ListFormat::url, "gs://bucket/renders/:", true, ""},
      {ListFormat::url, "s3://bucket/a b/c1.jpg", true, "s3://bucket/a b/c1.jpg"},
      {ListFormat::url, "renders/frame_0001.exr", false, ""},
      {ListFormat::url, "://x/y1", false, ""},
      {ListFormat::url, "1gs://x/y1", false, ""},
      {ListFormat::plain, "2024-06-01 12:34:56          5 a1", true,
       "2024-06-01 12:34:56          5 a1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string_view path = "unset";
    EXPECT_EQ(pathOfLine(c.line, c.format, path), c.inFormat);
    if (c.inFormat) {
      EXPECT_EQ(path, c.path);
    }
  }
}

TEST(PathList, ReadsTheLinesOfAnS3InventoryReport) {
  using R = InventoryLine::Reading;
  struct Case {
    const char* line;
    R reading;
    const char* path;
    int size;  // -1: none given
  };
  const Case cases[] = {
      {R"("studio","renders/sq010/frame_0001.exr","1048576","2024-06-01T12:34:56.000Z")", R::read,
       "s3://studio/renders/sq010/frame_0001.exr", 1048576},
      // The key URL-encoded: "%2F" a separator, "+" a space, "%2B" a plus, UTF-8 bytes.
      {R"("studio","renders%2Fmy+shot%2Bv2%2Fframe_2.exr","0")", R::read,
       "s3://studio/renders/my shot+v2/frame_2.exr", 0},
      {R"("studio","r%C3%A9sum%C3%A9%2Fp%c3%a93.jpg")", R::read,
       "s3://studio/r\xc3\xa9sum\xc3\xa9/p\xc3\xa9"
       "3.jpg",
       -1},
      // Quotes and commas inside a quoted field; bare fields.
      {R"("studio","a%2C""b""%2Fx,y_4.exr","12")", R::read, "s3://studio/a,\"b\"/x,y_4.exr", 12},
      {R"(studio,a/b_5.exr,7)", R::read, "s3://studio/a/b_5.exr", 7},
      // A third field that is no size: a version's id, or empty.
      {R"("studio","a/b_6.exr","3HL4kqtJlcpXroDTDmJ.rmSpXd3dIbrHY","true")", R::read,
       "s3://studio/a/b_6.exr", -1},
      {R"("studio","a/b_7.exr","")", R::read, "s3://studio/a/b_7.exr", -1},
      // Not a line of the report.
      {R"("studio")", R::notInFormat, "", -1},
      {R"("studio","")", R::notInFormat, "", -1},
      {R"("","a/b_8.exr")", R::notInFormat, "", -1},
      {R"("studio","a/b_9.exr)", R::notInFormat, "", -1},
      {R"("studio","a/b_10.exr"x,"1")", R::notInFormat, "", -1},
      {R"("studio","a%2/b_11.exr")", R::notInFormat, "", -1},
      {R"("studio","a%G0b_12.exr")", R::notInFormat, "", -1},
      {R"("studio","a%")", R::notInFormat, "", -1},
      {R"("studio","a%00b_13.exr")", R::holdsNul, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string path;
    const InventoryLine read = readInventoryLine(c.line, path);
    EXPECT_EQ(read.reading, c.reading);
    if (c.reading != R::read) continue;
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(read.hasSize, c.size >= 0);
    if (c.size >= 0) {
      EXPECT_EQ(read.size, static_cast<std::uint64_t>(c.size));
    }
  }
}

// The report's lines into folders: a bad line named and skipped, the names of zero bytes noted
// where asked.
TEST(PathList, GroupsAnS3InventoryReportByFolder) {
  const std::string list =
      "\"b\",\"shots%2Fa1.exr\",\"10\"\n"
      "\"b\",\"shots%2Fa2.exr\",\"0\"\r\n"
      "not a line\n"
      "\"b\",\"shots%2F\",\"0\"\n"  // a folder's own key: no file
      "\"b\",\"shots/a3.exr\",\"0\"\n"
      "\"b\",\"top4.exr\"\n";
  PathListSetup setup = plainSetup();
  setup.format = ListFormat::s3inventory;
  setup.notesEmptyFiles = true;
  PathListReader reader(setup);
  const std::span<char> room = reader.room();
  std::memcpy(room.data(), list.data(), list.size());
  reader.add(list.size());
  reader.finish();
  const std::vector<BadLine> bad = reader.takeBadLines();
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0].number, 3u);
  EXPECT_EQ(bad[0].problem, LineProblem::notInFormat);
  const std::vector<PathListFolder*> folders = reader.foldersInPathOrder(PrefixFolding::utf8);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0]->path, "s3://b/");
  EXPECT_EQ(folders[1]->path, "s3://b/shots/");
  EXPECT_EQ(folders[1]->names.size(), 3u);
  EXPECT_EQ(folders[1]->emptyNames, (std::vector<std::size_t>{1, 2}));
  EXPECT_TRUE(folders[0]->emptyNames.empty());
}

TEST(PathList, ReadsTheSampleListsOfTheUsualCommands) {
  struct Case {
    const char* command;
    ListFormat format;
    std::string list;
    Folders folders;
  };
  const Case cases[] = {
      {"aws s3 ls --recursive",
       ListFormat::s3ls,
       "2024-06-01 12:00:01      10240 renders/sq010/frame_0001.exr\n"
       "2024-06-01 12:00:02      10240 renders/sq010/frame_0003.exr\n"
       "2024-06-01 11:59:59          0 renders/sq010/\n"
       "2024-06-01 12:00:03       2048 renders/notes_1.txt\n",
       {{"renders/sq010/", {"frame_0001.exr", "frame_0003.exr"}}, {"renders/", {"notes_1.txt"}}}},
      {"gsutil ls -r",
       ListFormat::url,
       "gs://bucket/renders/:\n"
       "gs://bucket/renders/notes_1.txt\n"
       "\n"
       "gs://bucket/renders/sq010/:\n"
       "gs://bucket/renders/sq010/frame_0001.exr\n"
       "gs://bucket/renders/sq010/frame_0003.exr\n",
       {{"gs://bucket/renders/", {"notes_1.txt"}},
        {"gs://bucket/renders/sq010/", {"frame_0001.exr", "frame_0003.exr"}}}},
      {"rclone lsf -R",
       ListFormat::plain,
       "notes_1.txt\n"
       "sq010/\n"
       "sq010/frame_0001.exr\n"
       "sq010/frame_0003.exr\n",
       {{"./", {"notes_1.txt"}}, {"sq010/", {"frame_0001.exr", "frame_0003.exr"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    PathListSetup setup = plainSetup();
    setup.format = c.format;
    const ReadList read = readList(c.list, setup);
    EXPECT_EQ(read.folders, c.folders);
    EXPECT_TRUE(read.badLines.empty());
  }
  PathListSetup s3 = plainSetup();
  s3.format = ListFormat::s3ls;
  const ReadList wrong = readList("renders/a1.exr\nrenders/a2.exr\n", s3);
  EXPECT_TRUE(wrong.folders.empty());
  EXPECT_EQ(wrong.badLines, (std::vector<std::pair<std::uint64_t, LineProblem>>{
                                {1, LineProblem::notInFormat}, {2, LineProblem::notInFormat}}));
}

TEST(PathList, OrdersFoldersAsTheTreeWalkDoes) {
  // A folder before the folders in it, the folders in one folder by the name order
  // (letters without regard to case), component by component.
  const ReadList read = readList(
      "r/b/x1\nr/B2/x1\nr/a/deep/x1\nr/a/x1\nr/a-b/x1\nr/x1\ns/x1\nr/a.b/x1\nx1\n", plainSetup());
  EXPECT_EQ(read.order, (std::vector<std::string>{"./", "r/", "r/a/", "r/a/deep/", "r/a-b/",
                                                  "r/a.b/", "r/b/", "r/B2/", "s/"}));
}

TEST(PathList, FiltersNamesByThePattern) {
  struct Case {
    PathRules rules;
    const char* pattern;
    Folders folders;
  };
  const std::string list = "a/IMG_1.JPG\na/img_2.jpg\na/img_3\nb/IMG_4.CR2\na/.img_5.jpg\n";
  const Case cases[] = {
      {posixRules, "*.jpg", {{"a/", {"img_2.jpg"}}}},
      {posixRules, "IMG_?.*", {{"a/", {"IMG_1.JPG"}}, {"b/", {"IMG_4.CR2"}}}},
      // The Windows rule: case is ignored, ".*" at the end matches names without a dot too,
      // and names that start with a dot are not hidden.
      {windowsRules, "*.jpg", {{"a/", {"IMG_1.JPG", "img_2.jpg", ".img_5.jpg"}}}},
      {windowsRules,
       "img_?.*",
       {{"a/", {"IMG_1.JPG", "img_2.jpg", "img_3"}}, {"b/", {"IMG_4.CR2"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    PathListSetup setup = plainSetup();
    setup.rules = c.rules;
    setup.pattern = c.pattern;
    EXPECT_EQ(readList(list, setup).folders, c.folders);
  }
}

TEST(PathList, SplitsWindowsPathsAtBothSeparators) {
  PathListSetup setup = plainSetup();
  setup.rules = windowsRules;
  const ReadList read =
      readList("C:\\r\\a1.jpg\r\nC:\\r/a2.jpg\r\nC:/r/b\\a3.jpg\r\na4.jpg\r\n", setup);
  EXPECT_EQ(read.folders, (Folders{{"C:\\r\\", {"a1.jpg"}},
                                   {"C:\\r/", {"a2.jpg"}},
                                   {"C:/r/b\\", {"a3.jpg"}},
                                   {".\\", {"a4.jpg"}}}));
  // The same folders but for their separators stand together, in a fixed order.
  EXPECT_EQ(read.order, (std::vector<std::string>{".\\", "C:\\r/", "C:\\r\\", "C:/r/b\\"}));
}

TEST(PathList, SplitsEachPathAtItsLastSeparatorWhereverItStands) {
  for (const PathRules& rules : {posixRules, windowsRules}) {
    for (std::size_t before = 0; before <= 17; ++before) {
      for (std::size_t after = 0; after <= 17; ++after) {
        std::string folder = "p";
        folder += rules.separators.front();
        folder.append(before, 'a');
        folder += '/';
        std::string name(after, 'n');
        name += '1';
        SCOPED_TRACE(folder + name);
        PathListSetup setup = plainSetup();
        setup.rules = rules;
        EXPECT_EQ(readList(folder + name + "\n", setup).folders, (Folders{{folder, {name}}}));
      }
    }
  }
}

TEST(PathList, ConvertsEachPathIntoTheToolsText) {
  PathListSetup setup = plainSetup();
  setup.conversion = [](std::string_view text, std::string& buffer) -> std::string_view {
    buffer = text;
    std::replace(buffer.begin(), buffer.end(), '\\', '/');
    return buffer;
  };
  EXPECT_EQ(readList("a\\b\\c1\n", setup).folders, (Folders{{"a/b/", {"c1"}}}));
}

namespace {

struct MergedFolder {
  std::string path;
  std::vector<std::string> names;
  std::vector<std::size_t> emptyNames;
  bool operator==(const MergedFolder&) const = default;
};

// The folders as nextFolder hands them out, the list fed `chunk` bytes at a time.
std::vector<MergedFolder> readFolders(const std::string& list, PathListSetup setup,
                                      std::size_t chunk, std::size_t* runs = nullptr) {
  PathListReader reader(std::move(setup));
  for (std::size_t at = 0; at < list.size();) {
    const std::span<char> room = reader.room();
    const std::size_t count = std::min({chunk, room.size(), list.size() - at});
    std::memcpy(room.data(), list.data() + at, count);
    reader.add(count);
    at += count;
  }
  reader.finish();
  EXPECT_FALSE(reader.failed()) << reader.failure();
  if (runs != nullptr) *runs = reader.runCount();
  std::vector<MergedFolder> folders;
  PathListFolder folder;
  while (reader.nextFolder(folder) == PathListReader::Next::folder) {
    MergedFolder& merged = folders.emplace_back();
    merged.path = folder.path;
    for (std::size_t n = 0; n < folder.names.size(); ++n)
      merged.names.emplace_back(folder.names[n]);
    merged.emptyNames = folder.emptyNames;
  }
  EXPECT_FALSE(reader.failed()) << reader.failure();
  return folders;
}

}  // namespace

// Random lists whose folders come and go in any order, with names that differ in case and
// repeat: with a budget of a few bytes (a run for every name or two) or a few folders, the
// folders merged from the runs are the folders held in memory, each name in its place.
TEST(PathList, MergesRunsIntoTheFoldersHeldInMemory) {
  std::mt19937 random(31);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    std::string list;
    const int folders = 1 + static_cast<int>(random() % 40);
    const int lines = static_cast<int>(random() % 600);
    for (int line = 0; line < lines; ++line) {
      const int folder = static_cast<int>(random() % static_cast<unsigned>(folders));
      const char* const cases[] = {"d", "D", "d_"};
      list += "\"b\",\"r/" + std::string(cases[folder % 3]) + std::to_string(folder / 3) +
              (random() % 2 ? "%2Fsub" : "") + "%2Ff" + std::to_string(random() % 50) +
              ".exr\",\"" + std::to_string(random() % 3) + "\"\n";
    }
    PathListSetup setup = plainSetup();
    setup.format = ListFormat::s3inventory;
    setup.notesEmptyFiles = true;
    const std::vector<MergedFolder> inMemory = readFolders(list, setup, 1 << 20);
    for (const std::size_t budget : {std::size_t{1}, std::size_t{300}, std::size_t{4000}}) {
      SCOPED_TRACE(budget);
      PathListSetup bounded = setup;
      bounded.memoryBudget = budget;
      std::size_t runs = 0;
      EXPECT_EQ(readFolders(list, bounded, 1 + random() % 5000, &runs), inMemory);
      if (budget == 1 && lines > 0) {
        EXPECT_GE(runs, static_cast<std::size_t>(lines) / 2);
      }
    }
  }
}
