// Runs the real gapwarden binary, as a user would, and collects what it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BinaryRun {
  int exitCode = -1;   // -1 when it did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
  int signal = 0;      // the signal that ended it, 0 when it exited
};

// Standard input is /dev/null, standard output and standard error are pipes. Unprivileged,
// the binary runs as the user "nobody" (for tests that root would pass anyway).
BinaryRun runBinary(const std::vector<std::string>& arguments, bool unprivileged = false);

// What a standard stream of the binary is connected to.
enum class Stream { pipe, closed, devNull, devFull };

struct BinarySetup {
  Stream input = Stream::devNull;
  std::string inputText;  // with Stream::pipe for input: written into it, then it is closed
  std::size_t inputPiece = SIZE_MAX;  // a slow writer: this many bytes at a time,
  int inputPauseMilliseconds = 0;     // with this pause between them
  Stream output = Stream::pipe;
  Stream errors = Stream::pipe;
  std::string outputFile;           // when set, standard output goes to this file instead
  std::size_t readLimit = SIZE_MAX;  // the output pipe is closed after this many bytes
  bool newSession = false;           // no controlling terminal at all
  bool nonBlockingOutput = false;    // the output pipe is non-blocking, as another program
                                     // sharing it may have set it
  bool unprivileged = false;
  std::vector<std::string> environment;  // "NAME=value" set for the binary, "NAME" unset
  std::string workingFolder;             // when set, the binary starts there
  // Faults: see also support/fault_shim.h for failing reads and writes.
  std::size_t addressSpaceLimit = 0;  // bytes of address space the binary may map; 0: any
};

// Runs the binary with its standard streams as the setup says. Pipes are read to their ends
// (standard output only up to the read limit).
BinaryRun runBinary(const std::vector<std::string>& arguments, const BinarySetup& setup);

struct TerminalRun {
  int exitCode = -1;
  std::string screen;      // what reached the terminal
  bool modeKept = false;   // the terminal's mode is the same after the run as before
  int signal = 0;          // the signal that ended it, 0 when it exited
};

struct TerminalSetup {
  std::string keysBeforeStart;  // typed at the terminal before the tool starts
  bool inputFromIdlePipe = false;  // standard input is a pipe no one writes to until the end
  std::string outputFile;       // when set, standard output goes to this file
  std::string errorsFile;       // when set, standard error goes to this file
  int pauseMilliseconds = 0;    // how long the terminal is not read after the start
  std::string keysAfterPause;   // typed when the pause ends
  std::vector<std::string> environment;  // "NAME=value" set for the binary, "NAME" unset
  // Faults: see also support/fault_shim.h for failing reads and writes.
  std::size_t addressSpaceLimit = 0;  // bytes of address space the binary may map; 0: any
  int signalAfterPause = 0;           // sent to the binary when the pause ends
};

// Runs the binary on a new pseudo-terminal that is its controlling terminal. The terminal is
// an xterm (TERM=xterm-256color, NO_COLOR unset) unless the setup's environment says otherwise.
TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const TerminalSetup& setup);

struct SlowTerminalSetup {
  int bytesPerSecond = 100'000;     // how fast the terminal takes what the tool writes
  int keyAfterMilliseconds = 1000;  // when the key is typed, counted from the first byte the
                                    // terminal receives
  std::string key = "x";
  int giveUpAfterMilliseconds = 60'000;  // the tool is killed if it runs longer
};

struct SlowTerminalRun {
  int exitCode = -1;
  bool modeKept = false;
  bool killed = false;             // it was still running when the setup gave up
  std::size_t bytesBeforeKey = 0;  // read from the terminal before the key was typed
  std::string afterKey;            // what reached the terminal after the key was typed
};

// Runs the binary on a pseudo-terminal that is read at a slow line's speed, and types a key
// while the tool writes.
SlowTerminalRun runOnSlowTerminal(const std::vector<std::string>& arguments,
                                  const SlowTerminalSetup& setup);

struct StoppedSetup {
  int stopAfterMilliseconds = 300;  // SIGTSTP is sent then; the terminal is not read until then
  int keyAfterMilliseconds = 300;   // after SIGCONT, the key is typed then, the terminal read after
  std::string key = "x";
  std::vector<std::string> environment;  // "NAME=value" set for the binary, "NAME" unset
};

struct StoppedRun {
  bool stopped = false;        // the binary stopped at SIGTSTP
  bool modeGivenBack = false;  // while it was stopped, the terminal's mode was as before the run
  std::string screenAtStop;    // what reached the terminal until it stopped
  TerminalRun run;             // the whole run, to its end after SIGCONT
};

// Runs the binary on a new pseudo-terminal as a shell runs a job in the foreground (a process
// group of its own, which the terminal's session leader waits for), sends it SIGTSTP, and once
// it stopped sets the terminal's first mode (as a shell does) and sends SIGCONT, then types a
// key.
StoppedRun runStoppedOnTerminal(const std::vector<std::string>& arguments,
                                const StoppedSetup& setup);
