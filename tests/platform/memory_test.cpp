#include "platform/memory.h"

#include <gtest/gtest.h>

namespace {

TEST(Memory, BlockIsZeroedAndBoundedByTheLargestFreeBlock) {
  platform::Memory memory;
  memory.set_largest_free_units(4096);
  EXPECT_EQ(memory.allocate_units(4097), nullptr);
  uint8_t* block = memory.allocate_units(4096);  // exactly the largest block
  ASSERT_NE(block, nullptr);
  for (uint32_t i = 0; i < 4096u * 16; ++i) ASSERT_EQ(block[i], 0) << i;
  block[4096 * 16 - 1] = 0xAA;  // the whole block is ours (ASan would tell)

  // A second call replaces the block with a fresh zeroed one.
  uint8_t* again = memory.allocate_units(10);
  ASSERT_NE(again, nullptr);
  for (int i = 0; i < 160; ++i) ASSERT_EQ(again[i], 0);

  memory.set_largest_free_units(0);
  EXPECT_EQ(memory.allocate_units(1), nullptr);
  EXPECT_NE(memory.allocate_units(0), nullptr);
}

}  // namespace
