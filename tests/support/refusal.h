// A check for the end-to-end tests: the real binary refuses a command line.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.h"

// Exit code 1, nothing on standard output, and the message on standard error after the
// program's name.
inline void expectRefusal(const std::vector<std::string>& arguments, const std::string& message) {
  SCOPED_TRACE(message);
  const BinaryRun run = runBinary(arguments);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "gapwarden: " + message + "\n");
}
