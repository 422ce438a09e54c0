// Runs the real Gapwarden.exe with a command line given in full, as Windows hands it over,
// and collects what it writes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

struct ExeRun {
  unsigned long exitCode = 0xFFFFFFFF;  // when the program could not be run
  std::string output;                   // standard output, byte for byte
  std::string errors;                   // standard error
};

// A path of the build as Windows names it: under Wine a Unix path is reached through drive Z:.
std::wstring windowsPathOf(const std::filesystem::path& buildPath);

// Where the tests make their folders: under Wine on drive Z:, the Unix file system, so that
// the reports show the folders as a user of Wine sees them.
std::filesystem::path testFolderBase();

// The path of Gapwarden.exe as Windows names it.
std::wstring gapwardenPath();

// The usual command line: the program's path in double quotes, a space, then the tail.
std::wstring commandLineWith(const std::wstring& tail);

// Standard input is NUL, standard output and standard error go to temporary files. The
// current folder is the test's own unless one is given; the program is Gapwarden.exe unless
// another one's Windows path is given.
ExeRun runCommandLine(const std::wstring& commandLine,
                      const std::filesystem::path& currentFolder = {},
                      const std::wstring& program = {});

// Standard input is a pipe that the bytes are written into, then closed; standard output and
// standard error go to temporary files. A slow writer writes `piece` bytes at a time with a
// pause between them.
ExeRun runWithInput(const std::wstring& commandLine, const std::string& input,
                    std::size_t piece = 65536, unsigned pauseMilliseconds = 0);

// Standard output into a pipe that is read up to `readLimit` bytes and then closed, as a
// reader that goes away does; standard error to a file.
ExeRun runIntoClosingPipe(const std::wstring& commandLine, std::size_t readLimit);

// Standard output into an existing file or device (a full one, say); its bytes are not
// collected. The exit code stays unset when it can't be opened.
ExeRun runIntoFile(const std::wstring& commandLine, const std::filesystem::path& outputPath);
