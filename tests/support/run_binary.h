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
  int pauseMilliseconds = 0;    // how long the terminal is not read after the start
  std::string keysAfterPause;   // typed when the pause ends
  std::vector<std::string> environment;  // "NAME=value" set for the binary, "NAME" unset
  // Faults: see also support/fault_shim.h for failing reads and writes.
  std::size_t addressSpaceLimit = 0;  // bytes of address space the binary may map; 0: any
  int signalAfterPause = 0;           // sent to the binary when the pause ends
};

// Runs the binary on a new pseudo-terminal that is its controlling terminal.
TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const TerminalSetup& setup);
