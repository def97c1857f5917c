/*
 * The snapshot answers the usual pair of calls for a table: one without a buffer to learn the
 * size, one with a buffer to fetch the rows. Serve keeps what the sizing call read, so that the
 * second call gets the same rows even if the table changed in between. HandOver gives that kept
 * block away, already filled, when exactly its size is asked for, and a Serve into it then needs
 * no read. The tests change a fake table between the calls and count its reads to tell kept rows
 * from fresh ones.
 */
#include "platform/ForwardTableSnapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace korvel {
namespace {

// The table as the read finds it each time: the test changes it between the two calls, as the
// kernel's table churns, and counts the reads.
struct ChurningTable {
  std::vector<uint32_t> destinations;
  Status failure = kStatusOk;
  int reads = 0;

  // The returned function refers to this object rather than to a copy, so a later change to
  // destinations or failure takes effect at the next read. The object must outlive the function.
  ForwardTableSnapshot::Read Reader() {
    return [this](ForwardTableBlock& rows) {
      ++reads;
      // A failing read is still counted but appends no rows.
      if (failure != kStatusOk) {
        return failure;
      }
      for (uint32_t destination : destinations) {
        ForwardRow row;
        row.dwForwardDest = destination;
        rows.Append(row);
      }
      return kStatusOk;
    };
  }
};

std::vector<uint32_t> Destinations(const ForwardTable& table) {
  std::vector<uint32_t> destinations;
  for (uint32_t i = 0; i < table.dwNumEntries; ++i) {
    destinations.push_back(table.Rows()[i].dwForwardDest);
  }
  return destinations;
}

TEST(ForwardTableSnapshotTest, TheSecondCallIsServedFromWhatTheSizingCallRead) {
  ForwardTableSnapshot snapshot;
  ChurningTable kernel{{1, 2, 3}};
  uint32_t size = 0;
  ASSERT_EQ(snapshot.Serve(nullptr, &size, kernel.Reader()), kErrorInsufficientBuffer);
  EXPECT_EQ(size, ForwardTableBytes(3));

  kernel.destinations = {7};  // the table changes between the two calls
  // The 64 spare bytes show that Serve accepts a buffer larger than the size it reported.
  std::vector<char> buffer(size + 64);
  auto* table = reinterpret_cast<ForwardTable*>(buffer.data());
  uint32_t room = static_cast<uint32_t>(buffer.size());
  ASSERT_EQ(snapshot.Serve(table, &room, kernel.Reader()), kStatusOk);
  EXPECT_EQ(Destinations(*table), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(kernel.reads, 1);

  // Nothing is kept after that: the next read reads afresh.
  ASSERT_EQ(snapshot.Serve(table, &room, kernel.Reader()), kStatusOk);
  // The kept rows were used up by the previous call, so this one sees the changed table and raises
  // the count to 2.
  EXPECT_EQ(Destinations(*table), (std::vector<uint32_t>{7}));
  EXPECT_EQ(kernel.reads, 2);
}

TEST(ForwardTableSnapshotTest, TheHeapGetsTheKeptBlockFilledOnlyForExactlyItsSize) {
  ForwardTableSnapshot snapshot;
  ChurningTable kernel{{4, 5}};
  uint32_t size = 0;
  ASSERT_EQ(snapshot.Serve(nullptr, &size, kernel.Reader()), kErrorInsufficientBuffer);
  // A request one byte off gets null and does not use up the kept block: the exact request below
  // still succeeds.
  EXPECT_EQ(snapshot.HandOver(size + 1), nullptr);
  EXPECT_EQ(snapshot.HandOver(size - 1), nullptr);

  auto* table = static_cast<ForwardTable*>(snapshot.HandOver(size));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Destinations(*table), (std::vector<uint32_t>{4, 5})) << "filled before the call";
  EXPECT_EQ(snapshot.HandOver(size), nullptr) << "handed over once";
  // The table changes after the handover, yet the next Serve must leave 4 and 5 in place: it
  // recognises the block by its address and does not read.
  kernel.destinations = {9};
  ASSERT_EQ(snapshot.Serve(table, &size, kernel.Reader()), kStatusOk);
  EXPECT_EQ(Destinations(*table), (std::vector<uint32_t>{4, 5}));
  EXPECT_EQ(kernel.reads, 1);

  // Handed over once: the same block given again is an ordinary buffer, read into afresh.
  ASSERT_EQ(snapshot.Serve(table, &size, kernel.Reader()), kStatusOk);
  EXPECT_EQ(Destinations(*table), (std::vector<uint32_t>{9}));
  EXPECT_EQ(kernel.reads, 2);
  std::free(table);
}

TEST(ForwardTableSnapshotTest, AFreedBlockIsNoLongerTakenForTheFilledOne) {
  ForwardTableSnapshot snapshot;
  ChurningTable kernel{{4, 5}};
  uint32_t size = 0;
  ASSERT_EQ(snapshot.Serve(nullptr, &size, kernel.Reader()), kErrorInsufficientBuffer);
  auto* table = static_cast<ForwardTable*>(snapshot.HandOver(size));
  ASSERT_NE(table, nullptr);
  // Forget is told of the release while the memory stays allocated here, so the test can offer the
  // same address again, as an allocator may do after a real free. Serve must then read into it and
  // return 6, not take the old 4 and 5 as current.
  snapshot.Forget(table);
  kernel.destinations = {6};
  ASSERT_EQ(snapshot.Serve(table, &size, kernel.Reader()), kStatusOk);
  EXPECT_EQ(Destinations(*table), (std::vector<uint32_t>{6}));
  EXPECT_EQ(kernel.reads, 2);
  std::free(table);
}

TEST(ForwardTableSnapshotTest, ASizingCallReplacesWhatAGivenUpReadLeft) {
  ForwardTableSnapshot snapshot;
  ChurningTable kernel{{1}};
  uint32_t size = 0;
  ASSERT_EQ(snapshot.Serve(nullptr, &size, kernel.Reader()), kErrorInsufficientBuffer);
  kernel.destinations = {1, 2};
  uint32_t second = 0;
  ASSERT_EQ(snapshot.Serve(nullptr, &second, kernel.Reader()), kErrorInsufficientBuffer);
  EXPECT_EQ(second, ForwardTableBytes(2));
  // The first size is that of one row and the kept block now holds two, so the old size no longer
  // matches.
  EXPECT_EQ(snapshot.HandOver(size), nullptr) << "the first read's block is gone";
  void* kept = snapshot.HandOver(second);
  EXPECT_NE(kept, nullptr);
  // A block that was handed over belongs to the caller, even if it is never served.
  std::free(kept);
  EXPECT_EQ(kernel.reads, 2);
}

TEST(ForwardTableSnapshotTest, AFailedReadAnswersItsStatusAndKeepsNothing) {
  ForwardTableSnapshot snapshot;
  ChurningTable kernel{{1, 2}};
  uint32_t size = 0;
  ASSERT_EQ(snapshot.Serve(nullptr, &size, kernel.Reader()), kErrorInsufficientBuffer);
  // An arbitrary status that must come back from Serve unchanged.
  kernel.failure = 31;
  uint32_t again = 0;
  EXPECT_EQ(snapshot.Serve(nullptr, &again, kernel.Reader()), 31u);
  // The block from the earlier, successful sizing call is gone too: a failed read does not fall
  // back on older rows.
  EXPECT_EQ(snapshot.HandOver(size), nullptr);
}

}  // namespace
}  // namespace korvel
