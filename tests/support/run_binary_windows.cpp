/*
 * Starts a program under chosen standard handles, waits for its end and returns its exit code with
 * the bytes it wrote. The four run functions differ in what they put behind those handles (NUL, a
 * file or an anonymous pipe), and all of them go through runWithHandles. Pipe traffic happens in
 * the callback that runs between the start and the wait, and capture files are read back only
 * after that wait. An exit code of 0xFFFFFFFF means that the program did not start or its code
 * could not be read.
 */
#include "support/run_binary_windows.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// On failure this gives INVALID_HANDLE_VALUE, not a null handle. The caller owns the handle and
// closes it.
HANDLE inheritable(const fs::path& path, DWORD access, DWORD creation) {
  // TRUE makes the handle inheritable; without it the started program could not use it as a
  // standard stream.
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                     creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string contentsOf(const fs::path& path) {
  // Binary mode keeps "\r\n" as written, so tests compare exact bytes. A file that can't be opened
  // reads as empty.
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

std::wstring windowsPathOf(const fs::path& buildPath) {
  std::wstring path = buildPath.wstring();
  // "/build/x.exe" becomes "Z:/build/x.exe" here and "Z:\build\x.exe" after the loop; a path with
  // a drive letter only gets its slashes turned.
  if (path.starts_with(L"/")) path = L"Z:" + path;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

fs::path testFolderBase() {
  const fs::path unixTemp = L"Z:\\tmp";
  std::error_code error;
  // The error_code overload answers false instead of throwing when there is no drive Z:.
  return fs::is_directory(unixTemp, error) ? unixTemp : fs::temp_directory_path();
}

std::wstring gapwardenPath() { return windowsPathOf(GAPWARDEN_BINARY); }

std::wstring commandLineWith(const std::wstring& tail) {
  // The quotes keep a path with spaces together as the first argument. The tail goes in as it is,
  // so callers do their own quoting.
  return L"\"" + gapwardenPath() + L"\" " + tail;
}

namespace {

// Starts the program with these standard handles and waits for its end; `whileRunning` runs
// in between (it reads a pipe).
template <class WhileRunning>
unsigned long runWithHandles(const std::wstring& commandLine, HANDLE input, HANDLE output,
                             HANDLE errors, const fs::path& currentFolder,
                             WhileRunning whileRunning, const std::wstring& otherProgram = {}) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION process{};
  std::wstring line = commandLine;  // CreateProcessW may write into it
  const std::wstring program = otherProgram.empty() ? gapwardenPath() : otherProgram;
  const std::wstring folder = currentFolder.wstring();
  unsigned long exitCode = 0xFFFFFFFF;
  // The program is named apart from the command line, so the first word of the line can be
  // anything without changing what starts. TRUE lets the inheritable handles through.
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &startup, &process) != 0) {
    // Must come before the wait: a program that is blocked on a pipe would otherwise never end.
    whileRunning();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code) != 0) exitCode = code;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  return exitCode;
}

}  // namespace

ExeRun runCommandLine(const std::wstring& commandLine, const fs::path& currentFolder,
                      const std::wstring& program) {
  ExeRun run;
  const TempFolder captures;
  const fs::path outPath = captures.path() / "out";
  const fs::path errPath = captures.path() / "err";
  const HANDLE input = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE output = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE errors = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  run.exitCode = runWithHandles(commandLine, input, output, errors, currentFolder, [] {}, program);
  CloseHandle(input);
  CloseHandle(output);
  CloseHandle(errors);
  run.output = contentsOf(outPath);
  run.errors = contentsOf(errPath);
  return run;
}

ExeRun runWithInput(const std::wstring& commandLine, const std::string& input, std::size_t piece,
                    unsigned pauseMilliseconds) {
  ExeRun run;
  const TempFolder captures;
  const fs::path outPath = captures.path() / "out";
  const fs::path errPath = captures.path() / "err";
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (CreatePipe(&readEnd, &writeEnd, &security, 0) == 0) return run;
  // The program must not inherit the write end: while it held one itself, its standard input would
  // never reach an end.
  SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
  const HANDLE output = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE errors = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  run.exitCode = runWithHandles(commandLine, readEnd, output, errors, {}, [&] {
    CloseHandle(readEnd);  // the program holds the only read end now
    for (std::size_t at = 0; at < input.size();) {
      // No pause before the first piece: 100 bytes with a piece of 40 go out as 40, 40 and 20 with
      // two pauses.
      if (at > 0 && pauseMilliseconds > 0) Sleep(pauseMilliseconds);
      DWORD wrote = 0;
      // `piece` must be at least 1, since writes of 0 bytes would never move `at` forward.
      const DWORD size = static_cast<DWORD>(std::min(input.size() - at, piece));
      // Fails once the program has closed its input or ended; the rest of the bytes are then
      // dropped.
      if (WriteFile(writeEnd, input.data() + at, size, &wrote, nullptr) == 0) break;
      at += wrote;
    }
    CloseHandle(writeEnd);
  });
  CloseHandle(output);
  CloseHandle(errors);
  run.output = contentsOf(outPath);
  run.errors = contentsOf(errPath);
  return run;
}

ExeRun runIntoClosingPipe(const std::wstring& commandLine, std::size_t readLimit) {
  ExeRun run;
  const TempFolder captures;
  const fs::path errPath = captures.path() / "err";
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (CreatePipe(&readEnd, &writeEnd, &security, 0) == 0) return run;
  // If the program inherited the read end, its writes would not fail after the test closes its
  // own.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const HANDLE input = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE errors = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  run.exitCode = runWithHandles(commandLine, input, writeEnd, errors, {}, [&] {
    // With this copy open, ReadFile would wait forever after a program that writes less than the
    // limit has ended.
    CloseHandle(writeEnd);  // the program holds the only write end now
    writeEnd = nullptr;
    char buffer[4096];
    while (run.output.size() < readLimit) {
      // Never asks for more than is left: with a limit of 5000, a full first read of 4096 leaves
      // at most 904 for the next.
      const std::size_t left = readLimit - run.output.size();
      const DWORD wanted = static_cast<DWORD>(std::min(sizeof buffer, left));
      DWORD got = 0;
      if (ReadFile(readEnd, buffer, wanted, &got, nullptr) == 0 || got == 0) break;
      run.output.append(buffer, got);
    }
    // Closed before the wait, so a program blocked on a full pipe gets a write error and can go
    // on.
    CloseHandle(readEnd);
    readEnd = nullptr;
  });
  // Both are still set only when the program did not start and the callback never ran.
  if (writeEnd != nullptr) CloseHandle(writeEnd);
  if (readEnd != nullptr) CloseHandle(readEnd);
  CloseHandle(input);
  CloseHandle(errors);
  run.errors = contentsOf(errPath);
  return run;
}

ExeRun runIntoFile(const std::wstring& commandLine, const fs::path& outputPath) {
  ExeRun run;
  const TempFolder captures;
  const fs::path errPath = captures.path() / "err";
  // OPEN_EXISTING neither creates nor empties the file, which also suits a device.
  const HANDLE output = inheritable(outputPath, GENERIC_WRITE, OPEN_EXISTING);
  if (output == INVALID_HANDLE_VALUE) return run;
  const HANDLE input = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE errors = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
  run.exitCode = runWithHandles(commandLine, input, output, errors, {}, [] {});
  CloseHandle(input);
  CloseHandle(output);
  CloseHandle(errors);
  run.errors = contentsOf(errPath);
  return run;
}
