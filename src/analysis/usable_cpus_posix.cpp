// Systems without an affinity call that this build knows: the CPUs the system has online.
#include <algorithm>
#include <thread>

#include "analysis/usable_cpus.h"

unsigned usableCpus() {
  static const unsigned cpus = std::max(std::thread::hardware_concurrency(), 1u);
  return cpus;
}
