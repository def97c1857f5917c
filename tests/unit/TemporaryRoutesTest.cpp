#include <gtest/gtest.h>

#include "handler/RouteHandlerTable.h"
#include "handler/TemporaryRoutes.h"
#include "support/PlatformFixtures.h"

namespace korvel {
namespace {

const uint32_t kMask8 = Ipv4(255, 0, 0, 0);
const uint32_t kGateA = Ipv4(192, 168, 1, 1);

ForwardRow ClassARoute(uint8_t cai, uint32_t ifIndex, uint32_t proto = kForwardProtoNetMgmt) {
  return InMemoryIpHelper::Route(Ipv4(cai, 0, 0, 0), kMask8, kGateA, ifIndex, kHandlerRouteMetric,
                                 kForwardTypeIndirect, proto);
}

// A watcher that writes down what it hears, in order.
struct HeardNotes : TemporaryRouteWatcher {
  std::vector<std::pair<char, ForwardRow>> notes;  // 'I' creating, 'C' created, 'F' forgotten
  void Creating(const ForwardRow& route) override { notes.emplace_back('I', route); }
  void Created(const ForwardRow& route) override { notes.emplace_back('C', route); }
  void Forgotten(const ForwardRow& route) override { notes.emplace_back('F', route); }
};

// RemoveAll, for a session that ends under the program, deletes and lets go of every route the
// table made; the table's own end then has nothing left to delete or tell.
TEST(TemporaryRoutesTest, RemoveAllDeletesEveryRouteOnceBeforeTheTablesEnd) {
  RecordingIpHelper platform;
  platform.adapters = {MakeAdapter(7, "A", {{"192.168.1.20", "255.255.255.0"}}, "192.168.1.1")};
  AdapterList adapters(platform);
  HeardNotes heard;
  {
    RouteHandlerTable table(adapters, &heard);
    ASSERT_TRUE(table.Add(10, "192.168.1.1"));
    ASSERT_TRUE(table.Add(11, "192.168.1.1"));
    heard.notes.clear();
    table.RemoveAll();
    EXPECT_TRUE(platform.rows.empty());
    EXPECT_EQ(table.size(), 0u);
    ASSERT_EQ(heard.notes.size(), 2u);
    EXPECT_EQ(heard.notes[0].first, 'F');
    EXPECT_EQ(heard.notes[1].first, 'F');
    heard.notes.clear();
  }
  EXPECT_TRUE(heard.notes.empty());
}

// The table tells of each route exactly as the platform holds it, first before it is made and
// then that it was made (or, when the platform refused it, that it was not), and lets it go when
// Remove or the closing has dealt with it, also when the route was gone by then.
TEST(TemporaryRoutesTest, TheHandlerTellsOfEachRouteItMakesAndLetsGo) {
  RecordingIpHelper platform;
  platform.adapters = {MakeAdapter(7, "A", {{"192.168.1.20", "255.255.255.0"}}, "192.168.1.1")};
  AdapterList adapters(platform);
  HeardNotes heard;
  {
    RouteHandlerTable table(adapters, &heard);
    ASSERT_TRUE(table.Add(10, "192.168.1.1"));
    ASSERT_TRUE(table.Add(11, "192.168.1.1"));
    ASSERT_TRUE(table.Add(12, "192.168.1.1"));
    platform.failures[InMemoryIpHelper::Call::kCreateIpForwardEntry] = 5;
    ASSERT_FALSE(table.Add(13, "192.168.1.1"));
    platform.failures.clear();
    ASSERT_EQ(platform.rows.size(), 3u);
    ASSERT_EQ(heard.notes.size(), 8u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(heard.notes[2 * i].first, 'I');
      EXPECT_TRUE(AllFieldsEqual(heard.notes[2 * i].second, platform.rows[i])) << i;
      EXPECT_EQ(heard.notes[2 * i + 1].first, 'C');
      EXPECT_TRUE(AllFieldsEqual(heard.notes[2 * i + 1].second, platform.rows[i])) << i;
    }
    EXPECT_EQ(heard.notes[6].first, 'I');
    EXPECT_EQ(heard.notes[7].first, 'F');
    EXPECT_TRUE(AllFieldsEqual(heard.notes[7].second, heard.notes[6].second));
    heard.notes.resize(3);

    EXPECT_TRUE(table.Remove(11));
    platform.rows.erase(platform.rows.begin() + 1);  // 12 went behind the handler's back
    EXPECT_FALSE(table.Remove(13));
    heard.notes.erase(heard.notes.begin(), heard.notes.begin() + 3);
    ASSERT_EQ(heard.notes.size(), 1u);
    EXPECT_EQ(heard.notes[0].first, 'F');
    EXPECT_TRUE(AllFieldsEqual(heard.notes[0].second, ClassARoute(11, 7)));
    heard.notes.clear();
  }
  ASSERT_EQ(heard.notes.size(), 2u);
  EXPECT_EQ(heard.notes[0].first, 'F');
  EXPECT_TRUE(AllFieldsEqual(heard.notes[0].second, ClassARoute(10, 7)));
  EXPECT_EQ(heard.notes[1].first, 'F');
  EXPECT_TRUE(AllFieldsEqual(heard.notes[1].second, ClassARoute(12, 7)));
}

TEST(TemporaryRoutesTest, TheRecordForgetsOneEqualRouteAtATime) {
  TemporaryRouteRecord record;
  record.Created(ClassARoute(10, 7));
  record.Created(ClassARoute(10, 7));
  record.Created(ClassARoute(11, 7));

  record.Forgotten(ClassARoute(10, 7));
  record.Forgotten(ClassARoute(11, 8));  // never recorded

  ASSERT_EQ(record.routes().size(), 2u);
  EXPECT_TRUE(AllFieldsEqual(record.routes()[0], ClassARoute(10, 7)));
  EXPECT_TRUE(AllFieldsEqual(record.routes()[1], ClassARoute(11, 7)));
}

// A route being made counts as made (the kernel may have made it) until it is confirmed, which
// records it once, or forgotten.
TEST(TemporaryRoutesTest, ARouteBeingMadeCountsUntilConfirmedOrForgotten) {
  TemporaryRouteRecord record;
  record.Creating(ClassARoute(10, 7));
  record.Creating(ClassARoute(11, 7));
  record.Creating(ClassARoute(12, 7));
  record.Created(ClassARoute(10, 7));
  record.Forgotten(ClassARoute(11, 7));

  ASSERT_EQ(record.routes().size(), 2u);
  EXPECT_TRUE(AllFieldsEqual(record.routes()[0], ClassARoute(10, 7)));
  EXPECT_TRUE(AllFieldsEqual(record.routes()[1], ClassARoute(12, 7)));
  ASSERT_EQ(record.pending().size(), 1u);
  EXPECT_TRUE(AllFieldsEqual(record.pending()[0], ClassARoute(12, 7)));
}

// What is left after the program has gone: only rows still exactly as recorded are deleted.
TEST(TemporaryRoutesTest, LeftRoutesAreDeletedOnlyWhileTheyAreExactlyAsRecorded) {
  RecordingIpHelper platform;
  const ForwardRow lookAlike = ClassARoute(10, 8);
  const ForwardRow replacement = ClassARoute(11, 7, kForwardProtoLocal);
  platform.rows = {lookAlike, ClassARoute(10, 7), replacement};
  TemporaryRouteRecord record;
  record.Created(ClassARoute(10, 7));
  record.Created(ClassARoute(11, 7));
  record.Created(ClassARoute(12, 7));  // gone already

  DeleteRecordedRoutes(platform, record);

  ASSERT_EQ(platform.deleteRequests.size(), 1u);
  EXPECT_TRUE(AllFieldsEqual(platform.deleteRequests[0], ClassARoute(10, 7)));
  ASSERT_EQ(platform.rows.size(), 2u);
  EXPECT_TRUE(AllFieldsEqual(platform.rows[0], lookAlike));
  EXPECT_TRUE(AllFieldsEqual(platform.rows[1], replacement));
}

}  // namespace
}  // namespace korvel
