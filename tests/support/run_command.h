// Runs a shell command for a test and collects what it writes, for the tests that ask a
// Debian tool (a validator, a shell) about the project's files.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct CommandRun {
  int exitCode = -1;
  std::string output;  // standard output (and standard error, where the command sends it)
};

inline CommandRun runCommand(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.output.append(buffer, got);
  }
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Whether a program is on the PATH.
inline bool hasProgram(const std::string& name) {
  return runCommand("command -v " + name + " >/dev/null 2>&1").exitCode == 0;
}
