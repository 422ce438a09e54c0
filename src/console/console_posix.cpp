// The console channel on a POSIX terminal: the report buffered into standard output, messages
// into standard error, colours as SGR sequences where they are shown, key presses read from the
// controlling terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_poll_throttle.h"
#include "console/terminal_colours.h"

namespace {

constexpr std::size_t outputCapacity = 256 * 1024;
// On a terminal the report goes out in pieces this small, with the keyboard read between
// them: a write to a terminal returns only once the terminal has taken the bytes, and 4 KiB
// take 40 ms at 100 KB/s, so a key stops a long report at once even on a slow line.
constexpr std::size_t terminalPiece = 4096;

struct StreamState {
  int fd = -1;
  bool terminal = false;
  bool coloured = false;    // whether colours are shown on it
  bool colourSent = false;  // whether other colours than the terminal's own are in force
  int colour = COLOUR_LIGHT_GREY;  // the colour asked for last
  bool colourToResend = false;  // a line end reset it: the next text sends it again
  std::string buffer;
};

struct ConsoleState {
  StreamState report;
  StreamState messages;
  StreamState* current = &report;
  int keyboardFd = -1;
  KeyPollThrottle throttle;
  bool keySeenWhileWriting = false;
  OutputFault fault;
  bool progressShown = false;  // a progress line stands on standard error's terminal
  bool framing = false;        // writes go into the frame of the live view
  std::string frame;
  std::string frameMessages;  // a frame's messages for a standard error that is no terminal
  std::size_t frameRows = 0;  // the rows the live view shows, 0 before its first frame
};

ConsoleState state;

// Read by the signal handlers, so kept apart from the rest: plain flags and descriptors of
// sig_atomic_t, and the saved mode, which is written before the flag that announces it.
termios savedMode;
termios keyMode;
volatile std::sig_atomic_t modeChangedFd = -1;  // the terminal whose mode the tool changed
volatile std::sig_atomic_t keyModeFd = -1;      // the keyboard in key mode, until the console closes
volatile std::sig_atomic_t reportColoured = 0;  // colour sequences went to standard output
volatile std::sig_atomic_t messagesColoured = 0;
volatile std::sig_atomic_t interruptPending = 0;
volatile std::sig_atomic_t progressLineShown = 0;
// The progress line as last shown, for a redraw after the tool was stopped and continued; not
// read while it is being written.
char shownProgress[1024];
volatile std::sig_atomic_t shownProgressBytes = 0;
volatile std::sig_atomic_t shownProgressBusy = 0;
volatile std::sig_atomic_t windowChanged = 0;

// Goes back to the start of the line and clears it: where a progress line stood.
constexpr std::string_view eraseLine = "\r\x1b[K";

void restoreTerminalMode() {
  const int fd = modeChangedFd;
  if (fd >= 0) {
    tcsetattr(fd, TCSANOW, &savedMode);
    modeChangedFd = -1;
  }
}

void writeFromHandler(int fd, std::string_view bytes) {
  [[maybe_unused]] ssize_t ignored = ::write(fd, bytes.data(), bytes.size());
}

// Gives the terminal back as it was found: its mode, its colours, no progress line. From a
// signal handler: async-signal-safe calls only.
void giveTerminalBack() {
  restoreTerminalMode();
  if (reportColoured) writeFromHandler(STDOUT_FILENO, SGR_RESET);
  if (messagesColoured) writeFromHandler(STDERR_FILENO, SGR_RESET);
  if (progressLineShown) writeFromHandler(STDERR_FILENO, eraseLine);
}

// Sets the key mode again after the tool was stopped (a shell sets its own mode meanwhile),
// where it is the terminal's foreground again (continued in the background, the terminal is
// the shell's), and shows the progress line again.
void takeTerminalAgain() {
  const int fd = keyModeFd;
  if (fd >= 0 && tcgetpgrp(fd) == getpgrp() && tcsetattr(fd, TCSANOW, &keyMode) == 0) {
    modeChangedFd = fd;
  }
  if (progressLineShown && !shownProgressBusy) {
    writeFromHandler(STDERR_FILENO,
                     {shownProgress, static_cast<std::size_t>(shownProgressBytes)});
  }
}

void onInterrupt(int) { interruptPending = 1; }

void onWindowChange(int) { windowChanged = 1; }

void setDefaultAction(int signalNumber) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signalNumber, &fallback, nullptr);
}

// The signals that end a process by default: give the terminal back, then end as the signal
// would have, so that the shell sees the usual status and a crash still leaves its core.
void onTermination(int signalNumber) {
  giveTerminalBack();
  setDefaultAction(signalNumber);
  raise(signalNumber);  // delivered when the handler returns, by the default action
}

// Ctrl+Z where the terminal sends it as a signal, or a stop sent by kill: the terminal is
// given back, the tool stops, and once continued it takes the terminal again.
void onStop(int signalNumber) {
  const int savedError = errno;
  giveTerminalBack();
  setDefaultAction(signalNumber);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signalNumber);
  raise(signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);  // the tool stops here until it is continued
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  struct sigaction again {};
  sigemptyset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  again.sa_handler = onStop;
  sigaction(signalNumber, &again, nullptr);
  // A stop that the system discards (a process group no shell controls) continues at once.
  takeTerminalAgain();
  errno = savedError;
}

// Continued after any stop, SIGSTOP's too.
void onContinue(int) {
  const int savedError = errno;
  takeTerminalAgain();
  errno = savedError;
}

// Room for the handlers of a crash that ran out of stack.
char alternateStack[64 * 1024];

// Installs the handler unless the signal was ignored when the tool started (nohup, a shell
// running it in the background): what its starter chose stays.
void handleUnlessIgnored(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction previous {};
  if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  action.sa_handler = handler;
  sigaction(signalNumber, &action, nullptr);
}

// Every signal whose default action ends the process, the crashes' included.
const int terminatingSignals[] = {
    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
    SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

void installSignalHandlers() {
  // Ctrl+C as a signal (when the terminal is not in key mode, or from kill) counts as a key.
  // Without SA_RESTART it also cuts short a write that waits on a reader that doesn't read.
  handleUnlessIgnored(SIGINT, onInterrupt, 0);
  handleUnlessIgnored(SIGWINCH, onWindowChange, SA_RESTART);
  stack_t crashStack {};
  crashStack.ss_sp = alternateStack;
  crashStack.ss_size = sizeof alternateStack;
  sigaltstack(&crashStack, nullptr);
  for (const int signalNumber : terminatingSignals) {
    handleUnlessIgnored(signalNumber, onTermination, SA_RESTART | SA_ONSTACK);
  }
#ifdef SIGRTMIN
  // The real-time signals the C library leaves to programs.
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    handleUnlessIgnored(signalNumber, onTermination, SA_RESTART);
  }
#endif
  handleUnlessIgnored(SIGTSTP, onStop, SA_RESTART);
  handleUnlessIgnored(SIGCONT, onContinue, SA_RESTART);
  // A closed pipe makes writes fail with EPIPE, which ends the run quietly. A tool in the
  // background neither stops nor reads the terminal.
  struct sigaction ignore {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGTTIN, &ignore, nullptr);
  sigaction(SIGTTOU, &ignore, nullptr);
}

bool outputIsPipe() {
  struct stat info {};
  return fstat(STDOUT_FILENO, &info) == 0 && S_ISFIFO(info.st_mode);
}

// Opens the controlling terminal for key presses, one by one, unechoed, Ctrl+C as a key, and
// discards what was typed before the tool started: a key meant for the shell must not stop the
// run. Left alone when the tool runs in the background, and when standard output is a pipe:
// the program reading the pipe (a pager) may own the terminal's keys and mode.
void openKeyboard() {
  if (outputIsPipe()) return;
  const int fd = ::open("/dev/tty", O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  if (tcgetpgrp(fd) != getpgrp() || tcgetattr(fd, &savedMode) != 0) {
    ::close(fd);
    return;
  }
  keyMode = savedMode;
  keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
  keyMode.c_iflag &= ~static_cast<tcflag_t>(IXON);
  keyMode.c_cc[VMIN] = 0;
  keyMode.c_cc[VTIME] = 0;
  state.keyboardFd = fd;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the modes are complete before the flags
  if (tcsetattr(fd, TCSAFLUSH, &keyMode) == 0) {
    modeChangedFd = fd;
    keyModeFd = fd;
  }
  tcflush(fd, TCIFLUSH);
}

// Reads every waiting byte of the keyboard: a key may send several (an escape sequence), and
// all that is waiting is one key press.
bool readKeys() {
  if (state.keyboardFd < 0) return false;
  char keys[64];
  if (::read(state.keyboardFd, keys, sizeof keys) <= 0) return false;
  while (::read(state.keyboardFd, keys, sizeof keys) > 0) {
  }
  return true;
}

// Whether the user asked to stop while the report was being written.
bool stopWhileWriting() {
  if (!interruptPending && !readKeys()) return false;
  state.keySeenWhileWriting = true;
  // The rest of the report's text is dropped, and with it perhaps a colour's reset.
  state.report.colourSent = true;
  return true;
}

bool waitUntilWritable(int fd) {
  pollfd ready = {fd, POLLOUT, 0};
  int result;
  do {
    result = ::poll(&ready, 1, -1);
  } while (result < 0 && errno == EINTR && !interruptPending);
  return result > 0 && (ready.revents & POLLOUT) != 0;
}

void noteFault(int error) {
  if (state.fault.kind != OutputFault::Kind::none) return;
  if (error == EPIPE) {
    state.fault.kind = OutputFault::Kind::closed;
  } else {
    state.fault.kind = OutputFault::Kind::failed;
    state.fault.reason = std::strerror(error);
  }
}

// Writes everything, or stops at the first failure. Only the report's failures are noted: a
// message that can't be written can't be reported either. Ctrl+C stops a report that waits on
// a reader.
void writeAll(const StreamState& stream, const char* data, std::size_t size) {
  if (size > 0) clearProgressLine();
  const bool isReport = &stream == &state.report;
  while (size > 0) {
    const ssize_t written = ::write(stream.fd, data, size);
    if (written < 0) {
      const int error = errno;
      if (isReport && interruptPending) {
        state.keySeenWhileWriting = true;
        // The bytes cut off may have held a colour's change or its reset: the "^C" after the
        // stop resets whatever the terminal shows.
        state.report.colourSent = true;
        return;
      }
      if (error == EINTR) continue;
      // A non-blocking output (another program sharing it may have made it so) that is full
      // has not failed: wait until it takes bytes again.
      if ((error == EAGAIN || error == EWOULDBLOCK) && waitUntilWritable(stream.fd)) continue;
      if (isReport) noteFault(error);
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Writes bytes of the progress line to standard error as they are, failures ignored: a line
// that can't be shown changes nothing else.
void writeProgressBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

bool reportIsStopped() {
  return state.keySeenWhileWriting || state.fault.kind != OutputFault::Kind::none;
}

void flush(StreamState& stream) {
  if (&stream == &state.report) {
    if (reportIsStopped()) {
      if (!stream.buffer.empty()) stream.colourSent = true;  // as for the rest of a stop
      stream.buffer.clear();
      return;
    }
    // On a terminal, in pieces with a look at the keyboard after each.
    const bool inPieces = stream.terminal;
    std::string_view left = stream.buffer;
    while (!left.empty() && !reportIsStopped()) {
      const std::size_t piece = inPieces ? std::min(left.size(), terminalPiece) : left.size();
      writeAll(stream, left.data(), piece);
      left.remove_prefix(piece);
      if (inPieces && !left.empty()) stopWhileWriting();
    }
  } else {
    writeAll(stream, stream.buffer.data(), stream.buffer.size());
  }
  stream.buffer.clear();
}

bool environmentRefusesColour() {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && *noColour != '\0') return true;
  const char* terminal = std::getenv("TERM");
  return terminal != nullptr && std::string_view(terminal) == "dumb";
}

bool showsColours(const StreamState& stream, ColourChoice choice) {
  switch (choice) {
    case ColourChoice::always: return true;
    case ColourChoice::never: return false;
    case ColourChoice::automatic: break;
  }
  return stream.terminal && !environmentRefusesColour();
}

void setUp(StreamState& stream, int fd) {
  stream.fd = fd;
  stream.terminal = isatty(fd) != 0;
  stream.coloured = showsColours(stream, ColourChoice::automatic);
}

}  // namespace

void initConsole() {
  installSignalHandlers();
  setUp(state.report, STDOUT_FILENO);
  setUp(state.messages, STDERR_FILENO);
  try {
    state.report.buffer.reserve(outputCapacity);
  } catch (const std::bad_alloc&) {
    // The buffer grows as it is filled; running out of memory then ends the run with a message.
  }
  openKeyboard();
}

void chooseColours(ColourChoice choice) {
  state.report.coloured = showsColours(state.report, choice);
  state.messages.coloured = showsColours(state.messages, choice);
}

void chooseOutputForm(OutputForm) {}  // the bytes go out as they are

void closeConsole() {
  clearProgressLine();
  // What a key cut off stays unwritten, but the terminal gets its own colours back.
  if (state.keySeenWhileWriting) {
    state.report.buffer.clear();
    state.keySeenWhileWriting = false;
  }
  for (StreamState* stream : {&state.report, &state.messages}) {
    if (stream->colourSent) {
      stream->buffer.append(SGR_RESET);
      stream->colourSent = false;
    }
  }
  flush(state.report);
  flush(state.messages);
  keyModeFd = -1;  // a continue from here on leaves the terminal as it is
  restoreTerminalMode();
}

void useStream(OutputStream stream) {
  StreamState* next = stream == OutputStream::report ? &state.report : &state.messages;
  if (next == state.current) return;
  if (!state.framing) flush(*state.current);
  state.current = next;
}

namespace {

void appendText(StreamState& stream, std::string_view text) {
  // A frame of the watch's live view goes out whole, in one write, when it is complete.
  // Messages for a standard error that is not the terminal wait for the last frame.
  if (state.framing) {
    (&stream == &state.messages && !stream.terminal ? state.frameMessages : state.frame)
        .append(text);
    return;
  }
  if (stream.buffer.size() + text.size() > outputCapacity) {
    flush(stream);
    if (text.size() >= outputCapacity) {
      stream.buffer.assign(text);
      flush(stream);
      return;
    }
  }
  stream.buffer.append(text);
  if (&stream == &state.report && stream.terminal && stream.buffer.size() >= terminalPiece) {
    flush(stream);
  }
}

}  // namespace

void writeText(std::string_view text) {
  StreamState& stream = *state.current;
  if (&stream == &state.report && reportIsStopped()) return;
  if (stream.colourToResend && !text.empty()) {
    stream.colourToResend = false;
    stream.colourSent = true;
    appendText(stream, sgrFor(stream.colour));
  }
  appendText(stream, text);
}

// A colour in force is reset before the line end and sent again with the next text, as ls and
// grep do: a reader that stops after any line (head) leaves the terminal in its own colours.
void writeLineEnd() {
  StreamState& stream = *state.current;
  if (&stream == &state.report && reportIsStopped()) return;
  if (stream.colourSent) {
    appendText(stream, SGR_RESET);
    stream.colourSent = false;
    stream.colourToResend = true;
  }
  appendText(stream, "\n");
}

void setTextColour(int foreground) {
  StreamState& stream = *state.current;
  if (!stream.coloured) return;
  // A stopped report writes nothing: what the terminal shows stays as the last sequence sent
  // left it (perhaps cut short), for the "^C" after the stop to reset.
  if (&stream == &state.report && reportIsStopped()) return;
  stream.colour = foreground;
  stream.colourToResend = false;
  // The terminal's own colours need no sequence where nothing else is in force.
  if (foreground == COLOUR_LIGHT_GREY && !stream.colourSent) return;
  writeText(sgrFor(foreground));
  stream.colourSent = foreground != COLOUR_LIGHT_GREY;
  (&stream == &state.report ? reportColoured : messagesColoured) = 1;
}

bool coloursShown() { return state.current->coloured; }

bool reportOnTerminal() { return state.report.terminal; }

bool pollKey() {
  if (interruptPending || state.keySeenWhileWriting) {
    // The report goes on from here: the "^C" that follows is written.
    interruptPending = 0;
    state.keySeenWhileWriting = false;
    return true;
  }
  if (state.keyboardFd < 0 || !state.throttle.due()) return false;
  return readKeys();
}

bool pollKeyNow() {
  if (interruptPending || state.keySeenWhileWriting) return pollKey();
  return readKeys();
}

bool outputStopped() { return reportIsStopped() || interruptPending; }

OutputFault outputFault() { return state.fault; }

std::size_t progressLineColumns() {
  // Without a terminal, or on one that can't clear a line, no progress line is shown.
  if (!state.messages.terminal) return 0;
  const char* terminal = std::getenv("TERM");
  if (terminal != nullptr && std::string_view(terminal) == "dumb") return 0;
  winsize size {};
  const std::size_t columns =
      ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  // One column stays free: a line that fills the last one makes some terminals wrap.
  return columns > 1 ? columns - 1 : 0;
}

void showProgressLine(std::string_view line) {
  const std::size_t columns = progressLineColumns();
  if (columns == 0) return;
  flush(state.report);
  flush(state.messages);
  // Bytes, not characters, are counted: a line cut too short is still one line. A character
  // is not cut apart.
  if (line.size() > columns) {
    std::size_t end = columns;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    line = line.substr(0, end);
  }
  // The line shows in the terminal's own colours; a colour in force on a terminal's stream is
  // sent again with that stream's next text.
  std::string shown = "\r";
  for (StreamState* stream : {&state.report, &state.messages}) {
    if (!stream->colourSent || !stream->terminal) continue;
    shown += SGR_RESET;
    stream->colourSent = false;
    stream->colourToResend = true;
  }
  shown += line;
  shown += "\x1b[K";
  state.progressShown = true;
  shownProgressBusy = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t kept = std::min(shown.size(), sizeof shownProgress);
  std::memcpy(shownProgress, shown.data(), kept);
  shownProgressBytes = static_cast<std::sig_atomic_t>(kept);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  shownProgressBusy = 0;
  progressLineShown = 1;
  writeProgressBytes(shown);
}

void clearProgressLine() {
  if (!state.progressShown) return;
  state.progressShown = false;
  progressLineShown = 0;
  writeProgressBytes(eraseLine);
}

WindowSize liveViewWindow() {
  if (!state.report.terminal) return {};
  const char* terminal = std::getenv("TERM");
  if (terminal != nullptr && std::string_view(terminal) == "dumb") return {};
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return {24, 80};
  }
  return {size.ws_row, size.ws_col};
}

void startFrame() {
  flush(state.report);
  flush(state.messages);
  state.frame.clear();
  state.framing = true;
}

void showFrame(std::string_view status) {
  state.framing = false;
  const std::string bytes = liveFrameBytes(state.frame, status, liveViewWindow(), state.frameRows);
  state.frame.clear();
  if (!reportIsStopped()) writeAll(state.report, bytes.data(), bytes.size());
  // The last frame (no status line) is the run's report: its messages go where the run's go,
  // once; those of the frames before it would repeat them at every change.
  if (status.empty()) {
    writeAll(state.messages, state.frameMessages.data(), state.frameMessages.size());
  }
  state.frameMessages.clear();
}

void dropFrame() {
  state.framing = false;
  state.frame.clear();
  state.frameMessages.clear();
}

void showStatusLine(std::string_view status) {
  const std::string bytes = statusLineBytes(status, liveViewWindow());
  if (!reportIsStopped()) writeAll(state.report, bytes.data(), bytes.size());
}

bool windowResized() {
  const bool changed = windowChanged != 0;
  windowChanged = 0;
  return changed;
}
