#include "support/run_binary_windows.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <system_error>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

HANDLE inheritable(const fs::path& path, DWORD access, DWORD creation) {
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                     creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

}  // namespace

std::wstring windowsPathOf(const fs::path& buildPath) {
  std::wstring path = buildPath.wstring();
  if (path.starts_with(L"/")) path = L"Z:" + path;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

fs::path testFolderBase() {
  const fs::path unixTemp = L"Z:\\tmp";
  std::error_code error;
  return fs::is_directory(unixTemp, error) ? unixTemp : fs::temp_directory_path();
}

std::wstring gapwardenPath() { return windowsPathOf(GAPWARDEN_BINARY); }

std::wstring commandLineWith(const std::wstring& tail) {
  return L"\"" + gapwardenPath() + L"\" " + tail;
}

ExeRun runCommandLine(const std::wstring& commandLine, const fs::path& currentFolder) {
  ExeRun run;
  const TempFolder captures;
  const fs::path outPath = captures.path() / "out";
  const fs::path errPath = captures.path() / "err";
  const HANDLE input = inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  const HANDLE output = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  const HANDLE errors = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION process{};
  std::wstring line = commandLine;  // CreateProcessW may write into it
  const std::wstring program = gapwardenPath();
  const std::wstring folder = currentFolder.wstring();
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &startup, &process) != 0) {
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code) != 0) run.exitCode = code;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(input);
  CloseHandle(output);
  CloseHandle(errors);
  run.output = contentsOf(outPath);
  run.errors = contentsOf(errPath);
  return run;
}
