// Whether an answer goes on after a piece of its output: a key stops it, and so does an output
// that can't take more.
#pragma once

#include "console/console.h"

enum class Going { on, stoppedByKey, stoppedByOutput };

inline Going goingOn() {
  if (pollKey()) return Going::stoppedByKey;
  return outputStopped() ? Going::stoppedByOutput : Going::on;
}
