/*
 * Turns quota texts and affinity masks into CPU counts, asking the system nothing itself.
 */
#include "analysis/usable_cpus.h"

#include <bit>
#include <charconv>
#include <cstdint>

namespace {

// On success the text moves past the digits, so the next read starts there; on failure it stays as
// it was.
bool readNumber(std::string_view& text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

}  // namespace

unsigned cpusOfQuota(std::string_view cpuMax) {
  std::uint64_t quota = 0;
  std::uint64_t period = 0;
  if (!readNumber(cpuMax, quota)) return 0;  // "max", or nothing that can be read
  if (cpuMax.empty() || cpuMax.front() != ' ') return 0;
  cpuMax.remove_prefix(1);
  if (!readNumber(cpuMax, period) || period == 0 || quota == 0) return 0;
  // Rounds up: 150000 over 100000 gives 249999 / 100000 = 2, and 50000 gives 1, not the 0 that
  // means no limit.
  const std::uint64_t cpus = (quota + period - 1) / period;
  return cpus > 4096 ? 4096u : static_cast<unsigned>(cpus);
}

unsigned cpusOfGroupMasks(std::span<const std::uint64_t> groupMasks) {
  unsigned cpus = 0;
  for (const std::uint64_t mask : groupMasks) cpus += static_cast<unsigned>(std::popcount(mask));
  return cpus;
}
