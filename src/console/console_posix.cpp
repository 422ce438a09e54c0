// The console channel on a POSIX terminal: output buffered into standard output, colours as
// SGR sequences on the terminal only, key presses read from the controlling terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_poll_throttle.h"

namespace {

constexpr std::size_t outputCapacity = 256 * 1024;
constexpr std::string_view resetSequence = "\x1b[0m";

struct ConsoleState {
  std::string output;
  int colourFd = -1;  // the terminal that shows colours: standard output or standard error
  bool colourSent = false;  // whether standard output's terminal shows other colours than its own
  bool errorColoured = false;  // whether a colour was set for standard error's terminal
  int keyboardFd = -1;
  KeyPollThrottle throttle;
};

ConsoleState state;

// Read by the signal handlers, so kept apart from the rest.
termios savedMode;
volatile std::sig_atomic_t modeChanged = 0;
volatile std::sig_atomic_t colourFdForSignals = -1;
volatile std::sig_atomic_t interruptPending = 0;

bool waitUntilWritable(int fd) {
  pollfd ready = {fd, POLLOUT, 0};
  int result;
  do {
    result = ::poll(&ready, 1, -1);
  } while (result < 0 && errno == EINTR);
  return result > 0 && (ready.revents & POLLOUT) != 0;
}

// Writes everything or gives up: a failed write loses its bytes and the tool goes on.
void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      // A non-blocking output (another program sharing it may have made it so) that is full
      // has not failed: wait until it takes bytes again.
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilWritable(fd)) continue;
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void flushOutput() {
  writeAll(STDOUT_FILENO, state.output.data(), state.output.size());
  state.output.clear();
}

void restoreTerminalMode() {
  if (modeChanged) {
    tcsetattr(state.keyboardFd, TCSANOW, &savedMode);
    modeChanged = 0;
  }
}

void onInterrupt(int) { interruptPending = 1; }

// SIGTERM, SIGHUP, SIGQUIT: give the terminal back, then end as the signal would have.
void onTermination(int signalNumber) {
  restoreTerminalMode();
  if (colourFdForSignals >= 0) {
    [[maybe_unused]] ssize_t ignored =
        ::write(colourFdForSignals, resetSequence.data(), resetSequence.size());
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

void installSignalHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = onInterrupt;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = onTermination;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
  // A closed pipe makes writes fail instead of ending the tool. A tool in the background
  // neither stops nor reads the terminal.
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
  sigaction(SIGTTIN, &action, nullptr);
  sigaction(SIGTTOU, &action, nullptr);
}

bool outputIsPipe() {
  struct stat info {};
  return fstat(STDOUT_FILENO, &info) == 0 && S_ISFIFO(info.st_mode);
}

// Opens the controlling terminal for key presses, one by one, unechoed, Ctrl+C as a key.
// Left alone when the tool runs in the background, and when standard output is a pipe: the
// program reading the pipe (a pager) may own the terminal's keys and mode.
void openKeyboard() {
  if (outputIsPipe()) return;
  const int fd = ::open("/dev/tty", O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (tcgetpgrp(fd) != getpgrp() || tcgetattr(fd, &savedMode) != 0) {
    ::close(fd);
    return;
  }
  termios keyMode = savedMode;
  keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  keyMode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  keyMode.c_cc[VMIN] = 0;
  keyMode.c_cc[VTIME] = 0;
  state.keyboardFd = fd;
  if (tcsetattr(fd, TCSANOW, &keyMode) == 0) modeChanged = 1;
}

// The SGR sequence for a console colour. The terminal's own colours stand for light grey,
// and bold for the bright variants, so that the text stays readable on light and on dark
// themes: a fixed white would vanish on a light background.
std::string sgrFor(int foreground) {
  if (foreground == COLOUR_LIGHT_GREY) return std::string(resetSequence);
  if (foreground == COLOUR_BRIGHT_WHITE) return "\x1b[0;1m";
  const int red = (foreground & 4) != 0 ? 1 : 0;
  const int green = (foreground & 2) != 0 ? 2 : 0;
  const int blue = (foreground & 1) != 0 ? 4 : 0;
  std::string sequence = (foreground & 8) != 0 ? "\x1b[0;1;3" : "\x1b[0;3";
  sequence += static_cast<char>('0' + red + green + blue);
  sequence += 'm';
  return sequence;
}

}  // namespace

void initConsole() {
  state.output.reserve(outputCapacity);
  if (isatty(STDOUT_FILENO)) {
    state.colourFd = STDOUT_FILENO;
  } else if (isatty(STDERR_FILENO)) {
    state.colourFd = STDERR_FILENO;
  }
  installSignalHandlers();
  openKeyboard();
}

void closeConsole() {
  if (state.colourFd == STDOUT_FILENO && state.colourSent) state.output.append(resetSequence);
  flushOutput();
  if (state.errorColoured) {
    writeAll(STDERR_FILENO, resetSequence.data(), resetSequence.size());
  }
  state.colourSent = false;
  colourFdForSignals = -1;
  restoreTerminalMode();
}

void writeText(std::string_view text) {
  if (state.output.size() + text.size() > outputCapacity) {
    flushOutput();
    if (text.size() >= outputCapacity) {
      writeAll(STDOUT_FILENO, text.data(), text.size());
      return;
    }
  }
  state.output.append(text);
}

void writeLineEnd() { writeText("\r\n"); }

void setTextColour(int foreground) {
  if (state.colourFd == STDOUT_FILENO) {
    state.output.append(sgrFor(foreground));
    state.colourSent = foreground != COLOUR_LIGHT_GREY;
    colourFdForSignals = STDOUT_FILENO;
  } else if (state.colourFd == STDERR_FILENO) {
    // Colours on standard error's terminal can't colour text that goes elsewhere: only the
    // last one would last, and the terminal's own colours are given back when the tool ends.
    state.errorColoured = true;
    colourFdForSignals = STDERR_FILENO;
  }
}

bool pollKey() {
  if (interruptPending) {
    interruptPending = 0;
    return true;
  }
  if (state.keyboardFd < 0 || !state.throttle.due()) return false;
  char keys[64];
  if (::read(state.keyboardFd, keys, sizeof keys) <= 0) return false;
  // A key may send several bytes (an escape sequence): all that is waiting is one key press.
  while (::read(state.keyboardFd, keys, sizeof keys) > 0) {
  }
  return true;
}
