// The Windows entry point: the command tail comes from the full UTF-16 command line and is
// converted once, on entry, to the UTF-8 the tool works in.
#include <windows.h>

#include <string>
#include <string_view>

#include "analysis/prefix_fold.h"
#include "app/run_tool.h"
#include "console/console.h"
#include "console/wide_text.h"

namespace {

// Names used to travel in the ANSI code page and were sorted by its bytes. Where that code
// page is a single-byte one, its characters keep that order; the characters of a multi-byte
// code page (Chinese, Japanese, Korean) are ordered by their codes.
void keepTheAnsiCodePageOrder() {
  CPINFO info{};
  if (GetCPInfo(CP_ACP, &info) == 0 || info.MaxCharSize != 1) return;
  CodePageCharacters characters{};
  for (int byte = 128; byte < 256; ++byte) {
    const char text = static_cast<char>(byte);
    wchar_t character = 0;
    if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, &text, 1, &character, 1) != 1) continue;
    // Only a character that converts back to its byte, not one of the code page's look-alikes.
    char back = 0;
    BOOL lacking = FALSE;
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &character, 1, &back, 1, nullptr,
                            &lacking) != 1 ||
        lacking || back != text) {
      continue;
    }
    characters[static_cast<std::size_t>(byte - 128)] = character;
  }
  useCodePageOrder(characters);
}

}  // namespace

int main() {
  initConsole();
  keepTheAnsiCodePageOrder();
  const std::u16string_view commandLine(reinterpret_cast<const char16_t*>(GetCommandLineW()));
  // The tail never starts with a space, so it is empty exactly when its trimmed form is.
  const std::string argumentText = utf8FromUtf16(trimSpaces(commandTail(commandLine)));
  const int exitCode = runTool(readCommandTail(argumentText, windowsHost), windowsHost);
  closeConsole();
  return exitCode;
}
