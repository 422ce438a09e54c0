// The pseudo-console API is declared only for Windows 10 1809 and later.
#define NTDDI_VERSION 0x0A000006
// Both macros have to stand above the first include that reaches windows.h, which reads them to
// choose its declarations.
#define _WIN32_WINNT 0x0A00
#include "support/pseudo_console_windows.h"

#include <windows.h>

#include <fstream>
#include <thread>

#include "support/run_binary_windows.h"
#include "support/temp_folder.h"
#include "support/utf8_windows.h"

namespace fs = std::filesystem;

namespace {

// Runs the holder inside a new pseudo console. The console's own output (its rendering of
// the screen as terminal text) must be drained, or the console stalls.
bool runHolder(const std::wstring& requestPath) {
  HANDLE inputRead = nullptr;
  HANDLE inputWrite = nullptr;
  HANDLE outputRead = nullptr;
  HANDLE outputWrite = nullptr;
  if (CreatePipe(&inputRead, &inputWrite, nullptr, 0) == 0) return false;
  if (CreatePipe(&outputRead, &outputWrite, nullptr, 0) == 0) return false;
  HPCON console = nullptr;
  if (FAILED(CreatePseudoConsole({120, 40}, inputRead, outputWrite, 0, &console))) return false;
  std::thread drain([outputRead] {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(outputRead, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
    }
  });

  SIZE_T size = 0;
  // This first call is expected to fail: it only reports how many bytes a list with one attribute
  // needs, and the second call builds the list in storage, which must outlive the process start.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::string storage(size, '\0');
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  InitializeProcThreadAttributeList(attributes, 1, 0, &size);
  // The attribute takes the console handle itself as its value, not the address of the variable.
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console,
                            sizeof console, nullptr, nullptr);
  STARTUPINFOEXW startup{};
  // The size is that of the extended structure, which EXTENDED_STARTUPINFO_PRESENT announces; with
  // the inner structure's size the attribute list would not be accepted.
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = attributes;
  std::wstring line = L"\"" + windowsPathOf(GAPWARDEN_CONSOLE_HOLDER) + L"\" \"" + requestPath + L"\"";
  PROCESS_INFORMATION process{};
  bool ran = false;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, EXTENDED_STARTUPINFO_PRESENT,
                     nullptr, nullptr, &startup.StartupInfo, &process) != 0) {
    WaitForSingleObject(process.hProcess, 60000);
    // A holder still running after the 60 seconds reports 259 (STILL_ACTIVE), so a timeout counts
    // as not run, like the holder's own codes 100 to 102.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    ran = code == 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  DeleteProcThreadAttributeList(attributes);
  // The drain thread's read ends only when no write end of the output pipe is open, so the console
  // and outputWrite are closed before the join, and outputRead after it.
  ClosePseudoConsole(console);
  CloseHandle(outputWrite);
  drain.join();
  CloseHandle(outputRead);
  CloseHandle(inputRead);
  CloseHandle(inputWrite);
  return ran;
}

}  // namespace

ConsoleRun runInConsole(const ConsoleRequest& request) {
  ConsoleRun run;
  const TempFolder work;
  const fs::path requestPath = work.path() / "request";
  {
    // The inner block closes the file, so that the whole request is on disk before the holder
    // opens it.
    std::ofstream file(requestPath, std::ios::binary);
    file << request.input << '\n'
         << request.output << '\n'
         << request.events << '\n'
         << toUtf8(request.program.empty() ? commandLineWith(request.tail)
                                           : L"\"" + request.program + L"\" " + request.tail)
         << '\n'
         << request.controlEvent << '\n'
         << request.runEvents << '\n'
         << request.afterCharacters << '\n';
  }
  if (!runHolder(requestPath.wstring())) return run;
  std::ifstream result(fs::path(requestPath.wstring() + L".out"), std::ios::binary);
  if (!(result >> run.exitCode >> run.inputMode >> run.outputMode >> run.attribute >>
        run.eventWhileRunning >> run.width >> run.runEventsAt)) {
    return run;
  }
  // Reading the numbers stops before the line break after the seventh; left there, it would be
  // taken as the first row's text and shift every group of three lines.
  result.ignore(1);
  std::string text;
  std::string colours;
  std::string backgrounds;
  while (std::getline(result, text) && std::getline(result, colours) &&
         std::getline(result, backgrounds)) {
    run.rows.push_back({fromUtf8(text), colours, backgrounds});
  }
  run.ran = true;
  return run;
}

std::wstring screenText(const ConsoleRun& run) {
  std::wstring text;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    if (i > 0) text += L'\n';
    text += run.rows[i].text;
  }
  return text;
}
