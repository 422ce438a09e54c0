// The list of paths that --from reads: a file, or standard input. The only place that reads
// it; one implementation per platform.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "listing/path_list.h"

class ListInput {
 public:
  ListInput();
  ~ListInput();
  ListInput(const ListInput&) = delete;
  ListInput& operator=(const ListInput&) = delete;

  enum class Opening {
    opened,
    missing,   // no such file
    failed,    // the system refused it (`reason` says why)
    terminal,  // "-", and standard input is a terminal: there is no list to read
  };
  // Opens the file, or standard input for "-".
  Opening open(std::string_view file, std::string& reason);

  struct Read {
    enum class Kind { bytes, waiting, end, failed };
    Kind kind = Kind::end;
    std::size_t count = 0;  // the bytes read into the room
    std::string reason;     // the system's words for a failure
  };
  // Reads what there is into the room, waiting for bytes at most `wait` (waiting when none
  // came: a pipe whose writer is slow, a signal), so that the caller can look at the keyboard.
  Read read(std::span<char> room, std::chrono::milliseconds wait);

  // How the list's text becomes the tool's own; empty where they are the same.
  ListTextConversion conversion() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};
