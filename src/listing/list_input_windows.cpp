// The list of --from on Windows. A named file is read as UTF-8, the tool's own text; standard
// input in the console's input code page (what the programs of a console write into a pipe),
// converted to UTF-8. A pipe is read on a thread of its own, since a read from a pipe can't
// wait for a while and then give up, and the tool must look at the keyboard while a slow
// writer keeps it waiting.
#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/system_reason_windows.h"
#include "console/wide_text.h"
#include "listing/list_input.h"
#include "listing/system_path_windows.h"

namespace {

// The text without the byte order mark that Notepad writes before UTF-8 text: no part of a name.
std::string_view withoutByteOrderMark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

// Text of the code page in UTF-8. No flags: bytes the code page gives no character become the
// system's replacement character.
std::string_view utf8FromCodePage(UINT codePage, std::string_view text, std::string& buffer) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return text;
  buffer.clear();
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (units <= 0) return buffer;
  std::u16string wide(static_cast<std::size_t>(units), u'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, reinterpret_cast<wchar_t*>(wide.data()),
                      units);
  buffer = utf8FromUtf16(wide);
  return withoutByteOrderMark(buffer);
}

// Reads a pipe on its own thread, one read at a time when asked. It shares this state with
// the thread, which may still wait in a read when the tool is done with the list.
struct PipeReader {
  static constexpr std::size_t chunk = std::size_t{256} << 10;

  HANDLE pipe = INVALID_HANDLE_VALUE;
  std::mutex mutex;
  std::condition_variable changed;
  // One read at a time: asked for, under way on the thread, then over, its bytes waiting from
  // `taken` to `count` until the tool has them all; only then is the next one asked for, so
  // that the thread never reads into bytes that wait.
  enum class Stage { idle, asked, reading, done };
  Stage stage = Stage::idle;
  std::vector<char> bytes = std::vector<char>(chunk);
  std::size_t count = 0;
  std::size_t taken = 0;
  DWORD error = 0;

  void run() {
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return stage == Stage::asked; });
        stage = Stage::reading;
      }
      DWORD got = 0;
      const BOOL ok = ReadFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
      // No bytes are the end, as the C runtime takes them: Wine ends a POSIX pipe so.
      const DWORD failure = !ok ? GetLastError() : got == 0 ? ERROR_HANDLE_EOF : 0;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        count = got;
        taken = 0;
        error = failure;
        stage = Stage::done;
      }
      changed.notify_all();
      if (failure != 0) return;
    }
  }
};

}  // namespace

struct ListInput::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool owned = false;
  UINT codePage = CP_UTF8;
  std::shared_ptr<PipeReader> pipe;
};

ListInput::ListInput() : state_(std::make_unique<State>()) {}

ListInput::~ListInput() {
  // A pipe's thread may still wait in a read of it: the handle stays open until the process ends.
  if (state_->owned && !state_->pipe) CloseHandle(state_->handle);
}

ListInput::Opening ListInput::open(std::string_view file, std::string& reason) {
  State& state = *state_;
  if (file == "-") {
    state.handle = GetStdHandle(STD_INPUT_HANDLE);
    if (state.handle == nullptr || state.handle == INVALID_HANDLE_VALUE) {
      reason = systemReason(ERROR_INVALID_HANDLE);
      return Opening::failed;
    }
    DWORD mode = 0;
    if (GetConsoleMode(state.handle, &mode) != 0) return Opening::terminal;
    const UINT consoleCodePage = GetConsoleCP();
    state.codePage = consoleCodePage != 0 ? consoleCodePage : CP_OEMCP;
  } else {
    const std::wstring path = systemPath(file);
    state.handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (state.handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Opening::missing;
      reason = systemReason(error);
      return Opening::failed;
    }
    state.owned = true;
  }
  if (GetFileType(state.handle) == FILE_TYPE_PIPE) {
    state.pipe = std::make_shared<PipeReader>();
    state.pipe->pipe = state.handle;
    std::thread([reader = state.pipe] { reader->run(); }).detach();
  }
  return Opening::opened;
}

ListInput::Read ListInput::read(std::span<char> room, std::chrono::milliseconds wait) {
  State& state = *state_;
  if (!state.pipe) {
    DWORD got = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(room.size(), 1u << 30));
    if (ReadFile(state.handle, room.data(), size, &got, nullptr) == 0) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return {};
      return {Read::Kind::failed, 0, systemReason(error)};
    }
    if (got == 0) return {};
    return {Read::Kind::bytes, got, {}};
  }
  PipeReader& pipe = *state.pipe;
  std::unique_lock<std::mutex> lock(pipe.mutex);
  if (pipe.stage == PipeReader::Stage::idle) {
    pipe.stage = PipeReader::Stage::asked;
    pipe.changed.notify_all();
  }
  if (!pipe.changed.wait_for(lock, wait,
                             [&pipe] { return pipe.stage == PipeReader::Stage::done; })) {
    return {Read::Kind::waiting, 0, {}};
  }
  if (pipe.error != 0) {
    // The writer closed its end: the end of the list. The error stays for later calls.
    if (pipe.error == ERROR_BROKEN_PIPE || pipe.error == ERROR_HANDLE_EOF) return {};
    return {Read::Kind::failed, 0, systemReason(pipe.error)};
  }
  const std::size_t count = std::min(room.size(), pipe.count - pipe.taken);
  std::memcpy(room.data(), pipe.bytes.data() + pipe.taken, count);
  pipe.taken += count;
  if (pipe.taken == pipe.count) pipe.stage = PipeReader::Stage::idle;
  return {Read::Kind::bytes, count, {}};
}

ListTextConversion ListInput::conversion() const {
  const UINT codePage = state_->codePage;
  if (codePage == CP_UTF8) {
    return [](std::string_view text, std::string&) { return withoutByteOrderMark(text); };
  }
  return [codePage](std::string_view text, std::string& buffer) {
    return utf8FromCodePage(codePage, text, buffer);
  };
}
