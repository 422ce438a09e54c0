/*
 * Checks the CPU limit against a made-up cgroup tree in a temporary folder, so the machine's own
 * cgroups don't matter, and the path lookup on literal text.
 */
#include "analysis/usable_cpus_linux.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_folder.h"

namespace {

void writeCpuMax(const std::filesystem::path& folder, const char* text) {
  std::filesystem::create_directories(folder);
  // The temporary stream closes as the statement ends, so the text is written before any read.
  std::ofstream(folder / "cpu.max") << text;
}

}  // namespace

TEST(UsableCpusLinux, TakesTheSmallestQuotaOnTheWayUp) {
  TempFolder mount;
  const std::filesystem::path top = mount.path();
  writeCpuMax(top / "batch", "400000 100000\n");
  writeCpuMax(top / "batch/job7", "max 100000\n");
  writeCpuMax(top / "batch/job7/step", "250000 100000\n");
  std::filesystem::create_directories(top / "free/task");
  // 250000 / 100000 is 2.5, rounded up to 3, below batch's 4.
  EXPECT_EQ(cgroupCpuLimit(top.string(), "/batch/job7/step"), 3u);
  // "max" sets no limit, so batch's 4 holds.
  EXPECT_EQ(cgroupCpuLimit(top.string(), "/batch/job7"), 4u);
  EXPECT_EQ(cgroupCpuLimit(top.string(), "/free/task"), 0u);
  EXPECT_EQ(cgroupCpuLimit(top.string(), "/"), 0u);
}

TEST(UsableCpusLinux, FindsTheUnifiedHierarchysLine) {
  EXPECT_EQ(cgroupPathOf("0::/user.slice/session-2.scope\n"), "/user.slice/session-2.scope");
  EXPECT_EQ(cgroupPathOf("12:cpu,cpuacct:/a\n0::/b\n"), "/b");
  EXPECT_EQ(cgroupPathOf("12:cpu,cpuacct:/a\n"), "");
}
