// The environment that loads the fault library (support/fault_shim_linux.cpp) into the real
// binary, for runBinary and runOnTerminal.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// The settings ("GAPWARDEN_FAULT_...=value") and what loading the library needs: it comes
// before every other library, AddressSanitizer's runtime included, which then has to be told
// not to mind.
inline std::vector<std::string> faultEnvironment(std::vector<std::string> settings) {
  settings.push_back(std::string("LD_PRELOAD=") + GAPWARDEN_FAULT_SHIM);
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  std::string options = sanitizerOptions != nullptr ? sanitizerOptions : "";
  if (!options.empty()) options += ':';
  settings.push_back("ASAN_OPTIONS=" + options + "verify_asan_link_order=0");
  return settings;
}
