// The real Gapwarden.exe on lists of paths (--from): the same bytes as on the folders the list
// was made from, from a UTF-8 file and from a pipe, and the line ends, formats and bad lines
// of the POSIX tests, with Windows paths.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_binary_windows.h"
#include "support/temp_folder.h"
#include "support/utf8_windows.h"

namespace fs = std::filesystem;

namespace {

std::wstring widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

void addFiles(const fs::path& folder, const std::vector<std::wstring>& names) {
  fs::create_directories(folder);
  for (const std::wstring& name : names) std::ofstream{folder / name};
}

// The paths under the folder in UTF-8, the last first, each folder's own with a "\" at its end.
std::vector<std::string> pathsUnder(const fs::path& root) {
  std::vector<std::string> paths;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    paths.push_back(toUtf8(entry.path().wstring()) + (entry.is_directory() ? "\\" : ""));
  }
  std::sort(paths.rbegin(), paths.rend());
  return paths;
}

std::string joined(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += end;
  }
  return text;
}

// What runs of the folders one after the other write, standard output and error together.
ExeRun runsOfFolders(const std::string& options, const std::vector<fs::path>& folders) {
  ExeRun all;
  all.exitCode = 0;
  for (const fs::path& folder : folders) {
    const ExeRun one =
        runCommandLine(commandLineWith(widen(options) + L"\"" + folder.wstring() + L"\\\""));
    all.output += one.output;
    all.errors += one.errors;
    all.exitCode = std::max(all.exitCode, one.exitCode);
  }
  return all;
}

void expectSameRun(const ExeRun& fromList, const ExeRun& fromFolders) {
  EXPECT_EQ(fromList.output, fromFolders.output);
  EXPECT_EQ(fromList.errors, fromFolders.errors);
  EXPECT_EQ(fromList.exitCode, fromFolders.exitCode);
}

}  // namespace

TEST(WindowsList, GivesTheBytesOfTheFoldersItWasMadeFrom) {
  const TempFolder folder(testFolderBase());
  const fs::path shots = folder.path() / "shots";
  addFiles(shots / "a", {L"f1.exr", L"f2.exr", L"f4.exr", L"notes.txt"});
  addFiles(shots / "B", {L"x1.jpg", L"X2.JPG", L"x4.jpg"});
  addFiles(shots / "b2", {L"y8.png", L"y10.png"});
  addFiles(shots / L"\u00e9t\u00e9", {L"\u00e9t\u00e91.jpg", L"\u00c9t\u00e93.jpg"});
  // The folders in path order, names without regard to case, é after the letters of ASCII.
  const std::vector<fs::path> ascii = {shots / "a", shots / "B", shots / "b2"};
  std::vector<fs::path> all = ascii;
  all.push_back(shots / L"\u00e9t\u00e9");

  // A file as Notepad saves it: UTF-8 with a byte order mark, CR LF line ends.
  const fs::path listFile = folder.path() / "list.txt";
  std::ofstream(listFile, std::ios::binary) << "\xEF\xBB\xBF" + joined(pathsUnder(shots), "\r\n");
  // Standard input, in the console's code page: ASCII names only.
  std::vector<std::string> asciiPaths = pathsUnder(shots);
  std::erase_if(asciiPaths, [](const std::string& path) {
    return std::any_of(path.begin(), path.end(), [](char c) { return c < 0; });
  });
  for (const std::string options : {"", "-a ", "-h ", "-a -h ", "--missing ", "--json "}) {
    SCOPED_TRACE(options);
    const ExeRun expected = runsOfFolders(options, all);
    ASSERT_EQ(expected.exitCode, 0u) << expected.output;
    expectSameRun(
        runCommandLine(commandLineWith(widen(options) + L"--from \"" + listFile.wstring() + L"\"")),
        expected);
    const ExeRun expectedAscii = runsOfFolders(options, ascii);
    const std::wstring fromInput = commandLineWith(widen(options) + L"--from -");
    expectSameRun(runWithInput(fromInput, joined(asciiPaths, "\n")), expectedAscii);
    expectSameRun(runWithInput(fromInput + L" --null", joined(asciiPaths, std::string(1, '\0'))),
                  expectedAscii);
  }
  // A writer slower than the waits between looks at the keyboard: no byte is lost.
  expectSameRun(runWithInput(commandLineWith(L"--from -"), joined(asciiPaths, "\n"), 16, 30),
                runsOfFolders("", ascii));
}

TEST(WindowsList, ReadsFormatsAndNamesBadLines) {
  const std::string header =
      "3 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n"
      "- 1 sequence:   [red]=missing\r\n";
  struct Case {
    const wchar_t* options;
    std::string list;
    std::string output;
    std::string errors;
    unsigned long exitCode;
  };
  const Case cases[] = {
      {L"--from-format s3ls",
       "2024-06-01 12:00:01      10240 renders/sq010/frame_0001.exr\r\n"
       "2024-06-01 12:00:02      10240 renders/sq010/frame_0002.exr\r\n"
       "                           PRE renders/sq020/\r\n"
       "2024-06-01 12:00:04      10240 renders/sq010/frame_0004.exr\r\n",
       header + "renders/sq010/frame_1..2[3]4.exr  (1/4 missing)\r\n\r\n", "", 0},
      {L"--from-format=url",
       "gs://bucket/renders/:\r\ngs://bucket/renders/f1.exr\r\ngs://bucket/renders/f2.exr\r\n"
       "gs://bucket/renders/f4.exr\r\n",
       header + "gs://bucket/renders/f1..2[3]4.exr  (1/4 missing)\r\n\r\n", "", 0},
      // Case is ignored and both separators split; a last line without its end is a line.
      {L"--match *.JPG", "C:\\s\\IMG1.jpg\r\nC:\\s\\IMG2.JPG\r\nC:\\s\\IMG2.CR2\r\nC:\\s\\img4.jpg",
       header + "C:\\s\\IMG1..2[3]4.jpg  (1/4 missing)\r\n\r\n", "", 0},
      // As a tree's folders.
      {L"--recursive", "a\\f1.jpg\r\na\\f3.jpg\r\n",
       "a\\f1[2]3.jpg  (1/3 missing)\r\n1 FOLDER READ, 1 SEQUENCE, 1 MISSING NUMBER\r\n", "", 0},
      {L"",
       "a/f1.jpg\r\n" + std::string(5000, 'x') + "\r\n" +
           std::string("a/f\0"
                       "2.jpg",
                       9) +
           "\r\na/f4.jpg\r\n",
       "2 FILES BELONGING TO ONE OR MORE SEQUENCES\r\n- 1 sequence:   [red]=missing\r\n"
       "a/f1[2-3]4.jpg  (2/4 missing)\r\n\r\n",
       "Gapwarden: Error: line 2 of standard input skipped: longer than 4096 bytes\r\n"
       "Gapwarden: Error: line 3 of standard input skipped: it holds a NUL byte: use -0 "
       "(--null) for paths that end with NUL\r\n",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const ExeRun run =
        runWithInput(commandLineWith(L"--from - " + std::wstring(c.options)), c.list);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.errors, c.errors);
  }

  // As a missing folder, a missing list is named, on standard error as every message of an
  // option beyond -a and -h.
  const TempFolder folder(testFolderBase());
  const std::string missing = toUtf8((folder.path() / "none.txt").wstring());
  const ExeRun none = runCommandLine(commandLineWith(L"--from " + fromUtf8(missing)));
  EXPECT_EQ(none.exitCode, 2u);
  EXPECT_EQ(none.output, "");
  EXPECT_EQ(none.errors, "Gapwarden: Error: list \"" + missing + "\" doesn't exist\r\n");
  const ExeRun withPath = runCommandLine(commandLineWith(L"--from - C:\\x"));
  EXPECT_EQ(withPath.exitCode, 1u);
  EXPECT_EQ(withPath.errors,
            "Gapwarden: --from checks the paths of the list: no path goes with it\r\n");
}

// A list beyond --memory goes to a temporary file deleted on close, and comes back with the
// bytes of the run in memory; the shards of a list together are the whole; an S3 Inventory
// report's keys are decoded.
TEST(WindowsList, GivesTheSameBytesWithinMemoryAndInShards) {
  std::string list;
  for (int n = 0; n < 3000; ++n) {
    list += "C:\\r\\d" + std::to_string(n * 7 % 40) + "\\f" + std::to_string(n % 61) + ".exr\r\n";
  }
  const std::wstring fromInput = commandLineWith(L"--missing --from -");
  const ExeRun inMemory = runWithInput(fromInput, list);
  ASSERT_EQ(inMemory.exitCode, 0u) << inMemory.errors;
  expectSameRun(runWithInput(fromInput + L" --memory 2K", list), inMemory);
  std::string together;
  for (int index = 0; index < 3; ++index) {
    const ExeRun shard =
        runWithInput(fromInput + L" --shard " + std::to_wstring(index) + L"/3", list);
    EXPECT_EQ(shard.exitCode, 0u);
    together += shard.output;
  }
  std::vector<std::string> expectedLines;
  std::vector<std::string> gotLines;
  for (auto [text, lines] : {std::pair{&inMemory.output, &expectedLines}, {&together, &gotLines}}) {
    for (std::size_t at = 0; at < text->size();) {
      const std::size_t end = text->find("\r\n", at);
      lines->push_back(text->substr(at, end - at));
      at = end + 2;
    }
    std::sort(lines->begin(), lines->end());
  }
  EXPECT_EQ(gotLines, expectedLines);

  const ExeRun inventory =
      runWithInput(commandLineWith(L"--missing --from-format s3inventory --from -"),
                   "\"b\",\"my+shots%2Fx1.exr\",\"5\"\r\n\"b\",\"my+shots%2Fx3.exr\",\"5\"\r\n");
  EXPECT_EQ(inventory.output, "s3://b/my shots/x2.exr\r\n");
  EXPECT_EQ(inventory.exitCode, 0u);
}
