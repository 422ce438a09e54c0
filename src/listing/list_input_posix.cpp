// The list of --from on POSIX systems: its bytes are the names' bytes, as they are.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "listing/list_input.h"

struct ListInput::State {
  int fd = -1;
  bool owned = false;
};

ListInput::ListInput() : state_(std::make_unique<State>()) {}

ListInput::~ListInput() {
  if (state_->owned) close(state_->fd);
}

ListInput::Opening ListInput::open(std::string_view file, std::string& reason) {
  if (file == "-") {
    // A terminal would wait for names typed at it, while the tool reads it for keys.
    if (isatty(STDIN_FILENO) != 0) return Opening::terminal;
    struct stat info {};
    if (fstat(STDIN_FILENO, &info) != 0) {
      reason = std::strerror(errno);
      return Opening::failed;
    }
    state_->fd = STDIN_FILENO;
    return Opening::opened;
  }
  const int fd = ::open(std::string(file).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) return Opening::missing;
    reason = std::strerror(error);
    return Opening::failed;
  }
  state_->fd = fd;
  state_->owned = true;
  return Opening::opened;
}

ListInput::Read ListInput::read(std::span<char> room, std::chrono::milliseconds wait) {
  pollfd ready = {state_->fd, POLLIN, 0};
  const int polled = poll(&ready, 1, static_cast<int>(wait.count()));
  if (polled == 0 || (polled < 0 && errno == EINTR)) return {Read::Kind::waiting, 0, {}};
  const ssize_t got = ::read(state_->fd, room.data(), room.size());
  if (got > 0) return {Read::Kind::bytes, static_cast<std::size_t>(got), {}};
  if (got == 0) return {};
  const int error = errno;
  // A descriptor another program made non-blocking has nothing yet; a signal cut the read.
  if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)
    return {Read::Kind::waiting, 0, {}};
  return {Read::Kind::failed, 0, std::strerror(error)};
}

ListTextConversion ListInput::conversion() const { return {}; }
