// Built with AddressSanitizer only: the large buffers of a run are watched like the rest of
// the heap, so that an overrun of a name list is caught, not silently written over.
#include <gtest/gtest.h>

#include <cstddef>

#include "analysis/name_list.h"

namespace {

// Writes one byte `past` bytes after the end of the block that holds the names' bytes.
void writePastTheNames(std::size_t reservedBytes, std::size_t past) {
  NameList names;
  names.reserve(1000, reservedBytes);
  names.add("page1.jpg");
  volatile char* bytes = const_cast<char*>(names.namePointer(0));
  bytes[reservedBytes + past] = 'x';
}

}  // namespace

TEST(BulkMemoryDeathTest, CatchesAnOverrunOfANameList) {
  const std::size_t large = bulkThreshold * 3 / 2;  // bulk memory, 1.5 MiB
  for (const std::size_t past : {std::size_t{1}, std::size_t{1000}}) {
    SCOPED_TRACE(past);
    EXPECT_DEATH(writePastTheNames(large, past), "heap-buffer-overflow");
  }
  EXPECT_DEATH(writePastTheNames(bulkThreshold / 4, 1), "heap-buffer-overflow");  // the heap
}
