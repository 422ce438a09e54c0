// The Windows entry point: the command tail comes from the full UTF-16 command line and is
// converted once, on entry, to the ANSI code page the tool works in.
#include <windows.h>

#include <string>
#include <string_view>

#include "app/run_tool.h"
#include "console/console.h"

namespace {

// No flags: a character the code page lacks becomes its best-fit look-alike or "?".
std::string toAnsiCodePage(std::u16string_view text) {
  if (text.empty()) return {};
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int length = static_cast<int>(text.size());
  const int size = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string converted(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, length, converted.data(), size, nullptr, nullptr);
  return converted;
}

}  // namespace

int main() {
  initConsole();
  const std::u16string_view commandLine(reinterpret_cast<const char16_t*>(GetCommandLineW()));
  // The tail never starts with a space, so it is empty exactly when its trimmed form is.
  const std::string argumentText = toAnsiCodePage(trimSpaces(commandTail(commandLine)));
  const int exitCode = runTool(readCommandTail(argumentText, windowsHost), windowsHost);
  closeConsole();
  return exitCode;
}
