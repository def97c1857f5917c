/*
 * The tests fill a block of forward rows that grows as rows are appended, then either release it
 * as a finished table or clear and refill it. Order and content must survive growth, and reserved
 * room must be reused rather than allocated again.
 */
#include "platform/ForwardTableBlock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace korvel {
namespace {

ForwardRow Numbered(uint32_t n) {
  ForwardRow row;
  row.dwForwardDest = n;
  // The complement gives a second field to check, so a row copied only in part shows up.
  row.dwForwardMetric1 = ~n;
  return row;
}

TEST(ForwardTableBlockTest, RowsSurviveGrowthInOrderAndTheReleasedBlockIsATable) {
  ForwardTableBlock block;
  EXPECT_FALSE(block.HasBlock());
  for (uint32_t n = 0; n < 5000; ++n) {  // many growth steps
    block.Append(Numbered(n));
  }
  ASSERT_EQ(block.size(), 5000u);
  EXPECT_EQ(block.TableBytes(), ForwardTableBytes(5000));

  // Release passes ownership of the memory to the caller, who ends it with std::free, and leaves
  // the block empty.
  ForwardTable* table = block.Release();
  EXPECT_FALSE(block.HasBlock());
  EXPECT_EQ(block.size(), 0u);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->dwNumEntries, 5000u);
  for (uint32_t n = 0; n < 5000; ++n) {
    EXPECT_EQ(table->Rows()[n].dwForwardDest, n);
    EXPECT_EQ(table->Rows()[n].dwForwardMetric1, ~n);
  }
  std::free(table);
}

TEST(ForwardTableBlockTest, AReservedBlockTakesItsRowsWithoutMovingAndClearKeepsTheRoom) {
  ForwardTableBlock block;
  block.Reserve(1000);
  // The address of the first row reveals a reallocation: it must stay the same through 1000
  // appends and through Clear.
  const ForwardRow* rows = block.Rows();
  for (uint32_t n = 0; n < 1000; ++n) {
    block.Append(Numbered(n));
  }
  EXPECT_EQ(block.Rows(), rows);
  block.Clear();
  EXPECT_TRUE(block.empty());
  block.Append(Numbered(7));
  EXPECT_EQ(block.Rows(), rows);
  EXPECT_EQ(block.Rows()[0].dwForwardDest, 7u);
}

}  // namespace
}  // namespace korvel
