#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "support/run_binary.h"

namespace {

// A copy of the binary that the user "nobody" can start wherever the build is: a clone under
// /root (mode 0700) holds a binary no one else may reach. The copy sits in a folder of its own
// in the temporary folder and goes with the test program's end.
class UnprivilegedCopy {
 public:
  UnprivilegedCopy() {
    namespace fs = std::filesystem;
    std::error_code error;
    std::string folder = (fs::temp_directory_path(error) / "gapwarden-nobody-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return;
    folder_ = folder;
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec, error);
    const fs::path copy = folder_ / "gapwarden";
    if (!fs::copy_file(GAPWARDEN_BINARY, copy, error)) return;
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, error);
    program_ = copy.string();
  }
  ~UnprivilegedCopy() {
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
  }
  UnprivilegedCopy(const UnprivilegedCopy&) = delete;
  UnprivilegedCopy& operator=(const UnprivilegedCopy&) = delete;

  // Empty when the copy could not be made.
  const std::string& program() const { return program_; }

 private:
  std::filesystem::path folder_;
  std::string program_;
};

std::vector<char*> argvFor(const std::vector<std::string>& arguments, bool unprivileged = false) {
  static std::string program = GAPWARDEN_BINARY;
  std::string* chosen = &program;
  if (unprivileged && geteuid() == 0) {
    static UnprivilegedCopy copy;
    static std::string copied = copy.program().empty() ? program : copy.program();
    chosen = &copied;
  }
  std::vector<char*> argv = {chosen->data()};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
int signalOf(int status) { return WIFSIGNALED(status) ? WTERMSIG(status) : 0; }

// In the child about to start the binary: the limits of the setup, and no core file from a
// signal that ends it.
void setLimits(std::size_t addressSpaceLimit) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  if (addressSpaceLimit > 0) {
    const rlimit addressSpace{addressSpaceLimit, addressSpaceLimit};
    setrlimit(RLIMIT_AS, &addressSpace);
  }
}

// Reads both pipes to their ends; the output pipe is closed once `readLimit` bytes came.
void drain(int outFd, int errFd, std::size_t readLimit, BinaryRun& run) {
  pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
  std::string* sinks[2] = {&run.output, &run.errors};
  char buffer[65536];
  auto stillOpen = [&fds] { return fds[0].fd >= 0 || fds[1].fd >= 0; };
  while (stillOpen()) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::size_t wanted = sizeof buffer;
      if (i == 0) wanted = std::min(wanted, readLimit - run.output.size());
      const ssize_t got = wanted == 0 ? 0 : read(fds[i].fd, buffer, wanted);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;  // poll skips negative descriptors
      }
    }
  }
}

void openAs(int fd, const char* path, int flags = O_RDWR) {
  const int opened = open(path, flags, 0644);
  if (opened >= 0 && opened != fd) {
    dup2(opened, fd);
    close(opened);
  }
}

// Connects the child's standard stream `fd` as the setup asks; `pipeEnd` is its pipe end.
void connect(int fd, Stream stream, int pipeEnd) {
  switch (stream) {
    case Stream::pipe:
      dup2(pipeEnd, fd);
      break;
    case Stream::closed:
      close(fd);
      break;
    case Stream::devNull:
      openAs(fd, "/dev/null");
      break;
    case Stream::devFull:
      openAs(fd, "/dev/full");
      break;
  }
}

// Adds "NAME=value" settings to the environment of the child about to start.
void setEnvironment(const std::vector<std::string>& settings) {
  for (const std::string& setting : settings) {
    const std::size_t equals = setting.find('=');
    if (equals == std::string::npos) {
      unsetenv(setting.c_str());
    } else {
      setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
  }
}

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace

BinaryRun runBinary(const std::vector<std::string>& arguments, bool unprivileged) {
  BinarySetup setup;
  setup.unprivileged = unprivileged;
  return runBinary(arguments, setup);
}

BinaryRun runBinary(const std::vector<std::string>& arguments, const BinarySetup& setup) {
  int in[2];
  int out[2];
  int err[2];
  BinaryRun run;
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    return run;
  }
  std::vector<char*> argv = argvFor(arguments, setup.unprivileged);
  const pid_t child = fork();
  if (child == 0) {
    if (setup.newSession) setsid();
    connect(0, setup.input, in[0]);
    if (!setup.outputFile.empty()) {
      openAs(1, setup.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    } else {
      connect(1, setup.output, out[1]);
    }
    connect(2, setup.errors, err[1]);
    if (setup.nonBlockingOutput) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    setEnvironment(setup.environment);
    setLimits(setup.addressSpaceLimit);
    if (!setup.workingFolder.empty() && chdir(setup.workingFolder.c_str()) != 0) _exit(126);
    constexpr uid_t nobody = 65534;
    if (setup.unprivileged && geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) {
      _exit(126);
    }
    execv(argv[0], argv.data());
    // Said on the binary's standard error, so that a failed start shows in the test's result.
    const std::string failed = std::string("test runner: can't start ") + argv[0] +
                               (setup.unprivileged ? " as nobody: " : ": ") + std::strerror(errno) +
                               "\n";
    [[maybe_unused]] const ssize_t said = write(2, failed.data(), failed.size());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The input is written while the output is read: either may fill its pipe.
  std::thread writer([&setup, fd = in[1]] {
    // A binary that closes its end makes the writes fail, without a SIGPIPE for the tests.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    for (std::size_t at = 0; at < setup.inputText.size();) {
      if (at > 0 && setup.inputPauseMilliseconds > 0) {
        usleep(static_cast<useconds_t>(setup.inputPauseMilliseconds) * 1000);
      }
      const std::size_t size = std::min(setup.inputPiece, setup.inputText.size() - at);
      const ssize_t wrote = write(fd, setup.inputText.data() + at, size);
      if (wrote <= 0) break;  // the binary closed its end
      at += static_cast<std::size_t>(wrote);
    }
    close(fd);
  });
  drain(out[0], err[0], setup.readLimit, run);
  writer.join();
  int status = 0;
  waitpid(child, &status, 0);
  run.exitCode = exitCodeOf(status);
  run.signal = signalOf(status);
  return run;
}

namespace {

struct StartedOnTerminal {
  pid_t child = -1;
  int master = -1;
  int slave = -1;
  termios before{};
};

// Waits until the terminal has taken in keys typed at it: the kernel hands the bytes written
// to the master to the line discipline later, on a worker of its own, and under load a ^C
// handled only once the binary holds the terminal would interrupt the binary itself. The keys'
// echo on the master tells that they were taken in (a control byte echoes as two, "^C").
void waitForEcho(int master, const std::string& keys) {
  std::size_t expected = 0;
  for (const char c : keys) expected += static_cast<unsigned char>(c) < 0x20 ? 2 : 1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::size_t echoed = 0;
  while (echoed < expected && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[64];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    echoed += static_cast<std::size_t>(got);
  }
}

// Starts the binary on a new pseudo-terminal that is its controlling terminal and its
// standard streams (standard output may go to a file instead, standard input come from
// `inputFd`).
StartedOnTerminal startOnTerminal(const std::vector<std::string>& arguments,
                                  const std::string& keysBeforeStart, const std::string& outputFile,
                                  const std::vector<std::string>& environment,
                                  std::size_t addressSpaceLimit, int inputFd = -1,
                                  const std::string& errorsFile = {}) {
  StartedOnTerminal started;
  if (openpty(&started.master, &started.slave, nullptr, nullptr, nullptr) != 0) return started;
  tcgetattr(started.slave, &started.before);
  if (!keysBeforeStart.empty()) {
    [[maybe_unused]] ssize_t typed =
        write(started.master, keysBeforeStart.data(), keysBeforeStart.size());
    waitForEcho(started.master, keysBeforeStart);
  }
  std::vector<char*> argv = argvFor(arguments);
  started.child = fork();
  if (started.child == 0) {
    setsid();
    ioctl(started.slave, TIOCSCTTY, 0);
    dup2(inputFd >= 0 ? inputFd : started.slave, 0);
    dup2(started.slave, 1);
    dup2(started.slave, 2);
    if (!outputFile.empty()) {
      const int file = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(file, 1);
    }
    if (!errorsFile.empty()) {
      const int file = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(file, 2);
    }
    close(started.master);
    setEnvironment({"TERM=xterm-256color", "NO_COLOR"});
    setEnvironment(environment);
    setLimits(addressSpaceLimit);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return started;
}

// Ends the run: the exit code, the signal that ended it, and whether the terminal's mode is
// as it was.
void finishOnTerminal(StartedOnTerminal& started, int status, int& exitCode, int& signal,
                      bool& modeKept) {
  exitCode = exitCodeOf(status);
  signal = signalOf(status);
  termios after{};
  tcgetattr(started.slave, &after);
  modeKept = sameMode(started.before, after);
  close(started.slave);
  close(started.master);
}

using Clock = std::chrono::steady_clock;

int millisecondsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace

TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const TerminalSetup& setup) {
  TerminalRun run;
  int idle[2] = {-1, -1};
  if (setup.inputFromIdlePipe && pipe2(idle, O_CLOEXEC) != 0) return run;
  StartedOnTerminal started =
      startOnTerminal(arguments, setup.keysBeforeStart, setup.outputFile, setup.environment,
                      setup.addressSpaceLimit, idle[0], setup.errorsFile);
  if (started.child < 0) return run;
  const int master = started.master;
  if (setup.pauseMilliseconds > 0) usleep(static_cast<useconds_t>(setup.pauseMilliseconds) * 1000);
  if (!setup.keysAfterPause.empty()) {
    [[maybe_unused]] ssize_t typed =
        write(master, setup.keysAfterPause.data(), setup.keysAfterPause.size());
  }
  if (setup.signalAfterPause != 0) kill(started.child, setup.signalAfterPause);
  // Read the terminal until the tool has ended and nothing more is waiting.
  int status = 0;
  bool ended = false;
  char buffer[65536];
  for (;;) {
    pollfd fd = {master, POLLIN, 0};
    const int ready = poll(&fd, 1, ended ? 0 : 20);
    if (ready > 0 && (fd.revents & POLLIN) != 0) {
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got > 0) {
        run.screen.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
    }
    if (ended) break;
    ended = waitpid(started.child, &status, WNOHANG) == started.child;
  }
  if (setup.inputFromIdlePipe) {
    close(idle[0]);
    close(idle[1]);
  }
  finishOnTerminal(started, status, run.exitCode, run.signal, run.modeKept);
  return run;
}

SlowTerminalRun runOnSlowTerminal(const std::vector<std::string>& arguments,
                                  const SlowTerminalSetup& setup) {
  SlowTerminalRun run;
  StartedOnTerminal started = startOnTerminal(arguments, "", "", {}, 0);
  if (started.child < 0) return run;
  const Clock::time_point start = Clock::now();
  // From the first byte on, reads in small pieces, each when the line's speed allows it,
  // until the tool has ended; what is still waiting then is read at once.
  constexpr std::size_t piece = 1024;
  char buffer[65536];
  std::size_t readSoFar = 0;
  Clock::time_point firstByte;
  bool keyTyped = false;
  bool ended = false;
  int status = 0;
  for (;;) {
    const int sinceFirstByte = readSoFar == 0 ? 0 : millisecondsSince(firstByte);
    if (!keyTyped && readSoFar > 0 && sinceFirstByte >= setup.keyAfterMilliseconds) {
      [[maybe_unused]] ssize_t typed = write(started.master, setup.key.data(), setup.key.size());
      keyTyped = true;
      run.bytesBeforeKey = readSoFar;
    }
    if (!ended && !run.killed && millisecondsSince(start) >= setup.giveUpAfterMilliseconds) {
      kill(started.child, SIGKILL);
      run.killed = true;
    }
    const std::size_t allowed =
        piece + static_cast<std::size_t>(static_cast<long long>(sinceFirstByte) *
                                         setup.bytesPerSecond / 1000);
    const std::size_t wanted =
        ended ? sizeof buffer : std::min(piece, allowed - std::min(allowed, readSoFar));
    pollfd fd = {started.master, POLLIN, 0};
    if (wanted > 0 && poll(&fd, 1, ended ? 0 : 5) > 0 && (fd.revents & POLLIN) != 0) {
      const ssize_t got = read(started.master, buffer, wanted);
      if (got > 0) {
        if (readSoFar == 0) firstByte = Clock::now();
        readSoFar += static_cast<std::size_t>(got);
        if (keyTyped) run.afterKey.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
    }
    if (ended) break;
    if (wanted == 0) usleep(2000);
    ended = waitpid(started.child, &status, WNOHANG) == started.child;
  }
  if (!keyTyped) run.bytesBeforeKey = readSoFar;
  int signal = 0;
  finishOnTerminal(started, status, run.exitCode, signal, run.modeKept);
  return run;
}

namespace {

// Reads what is waiting on the terminal, waiting at most `milliseconds` for the first bytes.
void readScreen(int master, std::string& screen, int milliseconds) {
  char buffer[65536];
  for (int wait = milliseconds;; wait = 0) {
    pollfd fd = {master, POLLIN, 0};
    if (poll(&fd, 1, wait) <= 0 || (fd.revents & POLLIN) == 0) return;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) return;
    screen.append(buffer, static_cast<std::size_t>(got));
  }
}

// In the session leader of the terminal: starts the binary as the terminal's foreground job
// and tells the runner through `report` its process id, each stop ('S') and its end ('E' and
// the wait status).
[[noreturn]] void leadSession(const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment, int slave, int report) {
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  signal(SIGTTOU, SIG_IGN);  // for tcsetpgrp from outside the foreground
  std::vector<char*> argv = argvFor(arguments);
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(slave, getpid());
    signal(SIGTTOU, SIG_DFL);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    setEnvironment({"TERM=xterm-256color", "NO_COLOR"});
    setEnvironment(environment);
    setLimits(0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(job, job);
  [[maybe_unused]] ssize_t told = write(report, &job, sizeof job);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) != job) _exit(1);
    if (WIFSTOPPED(status)) {
      told = write(report, "S", 1);
      continue;
    }
    told = write(report, "E", 1);
    told = write(report, &status, sizeof status);
    _exit(0);
  }
}

}  // namespace

StoppedRun runStoppedOnTerminal(const std::vector<std::string>& arguments,
                                const StoppedSetup& setup) {
  StoppedRun stopped;
  int master = -1;
  int slave = -1;
  int report[2] = {-1, -1};
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return stopped;
  if (pipe2(report, O_CLOEXEC) != 0) return stopped;
  termios before{};
  tcgetattr(slave, &before);
  const pid_t leader = fork();
  if (leader == 0) {
    close(master);
    close(report[0]);
    leadSession(arguments, setup.environment, slave, report[1]);
  }
  close(report[1]);
  pid_t job = -1;
  if (read(report[0], &job, sizeof job) != sizeof job) job = -1;
  std::string& screen = stopped.run.screen;
  int status = 0;
  if (job > 0) {
    usleep(static_cast<useconds_t>(setup.stopAfterMilliseconds) * 1000);
    kill(job, SIGTSTP);
    // The terminal is read while the binary stops: what it writes on its way may wait on it.
    char event = 0;
    for (int waited = 0; waited < 5000 && event == 0; waited += 20) {
      readScreen(master, screen, 20);
      pollfd told = {report[0], POLLIN, 0};
      if (poll(&told, 1, 0) > 0 && read(report[0], &event, 1) != 1) event = 0;
    }
    stopped.stopped = event == 'S';
    readScreen(master, screen, 50);
    stopped.screenAtStop = screen;
    termios atStop{};
    tcgetattr(slave, &atStop);
    stopped.modeGivenBack = sameMode(before, atStop);
    tcsetattr(slave, TCSANOW, &before);  // as a shell sets its own mode while a job is stopped
    kill(job, SIGCONT);
    usleep(static_cast<useconds_t>(setup.keyAfterMilliseconds) * 1000);
    [[maybe_unused]] ssize_t typed = write(master, setup.key.data(), setup.key.size());
    // To the binary's end, and what it wrote last.
    for (;;) {
      readScreen(master, screen, 20);
      pollfd told = {report[0], POLLIN, 0};
      if (poll(&told, 1, 0) <= 0) continue;
      if (read(report[0], &event, 1) != 1) break;
      if (event == 'E') {
        if (read(report[0], &status, sizeof status) != sizeof status) status = 0;
        break;
      }
    }
    readScreen(master, screen, 50);
  }
  waitpid(leader, nullptr, 0);
  stopped.run.exitCode = exitCodeOf(status);
  stopped.run.signal = signalOf(status);
  termios after{};
  tcgetattr(slave, &after);
  stopped.run.modeKept = sameMode(before, after);
  close(report[0]);
  close(slave);
  close(master);
  return stopped;
}
