// The host style of the platform the tests run on.
#pragma once

#include <filesystem>

#include "app/command_line.h"

inline const HostStyle& nativeHost() {
  return std::filesystem::path::preferred_separator == '\\' ? windowsHost : posixHost;
}
