/*
 * Checks how AdapterList turns the adapters of an in-memory platform into one record per usable
 * address, and how the gateway lookup uses those records. The tests fill platform.adapters, then
 * either call BuildAdapterList or let the lookup build the list itself. The results are read from
 * the records and the two counts, while the platform's own counters show how often it was queried,
 * probed for link speeds or asked for memory. In these tests BuildAdapterList answers 1 when it
 * made records and 0 when it made none.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "adapters/AdapterList.h"
#include "support/PlatformFixtures.h"

namespace korvel {
namespace {

using Call = InMemoryIpHelper::Call;

class AdapterListTest : public ::testing::Test {
 protected:
  // Declared before list, because members are constructed in this order and the list is
  // constructed from the platform.
  RecordingIpHelper platform;
  AdapterList list{platform};

  std::vector<std::string> Addresses() const {
    std::vector<std::string> texts;
    for (const TAdapterData_Tag& record : list.records) {
      texts.push_back(record.ipAddress);
    }
    return texts;
  }
};

TEST_F(AdapterListTest, TwoAddressesOfOneAdapterMakeTwoRecordsAlikeButForTheAddress) {
  AdapterRecord adapter =
      MakeAdapter(7, "Ethernet (wired)",
                  {{"10.0.0.5", "255.255.255.0"}, {"10.0.0.6", "255.255.0.0"}}, "10.0.0.1");
  adapter.name = "eth0";
  adapter.dhcpEnabled = 1;
  // Differs from the 6 that MakeAdapter sets, so the check below shows that the type comes from
  // the adapter.
  adapter.type = 71;
  adapter.hardwareAddress = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
  platform.adapters = {adapter};

  ASSERT_EQ(list.BuildAdapterList(), 1);

  EXPECT_EQ(list.adapterCount, 1);
  EXPECT_EQ(list.addressCount, 2);
  ASSERT_EQ(list.records.size(), 2u);
  const TAdapterData_Tag& first = list.records[0];
  const TAdapterData_Tag& second = list.records[1];
  EXPECT_EQ(first.ipAddress, "10.0.0.5");
  EXPECT_EQ(first.ipMask, "255.255.255.0");
  EXPECT_EQ(second.ipAddress, "10.0.0.6");
  EXPECT_EQ(second.ipMask, "255.255.0.0");
  for (const TAdapterData_Tag& record : list.records) {
    EXPECT_EQ(record.ipAddressValue, Ipv4(10, 0, 0, 5));
    EXPECT_EQ(record.gateway, "10.0.0.1");
    EXPECT_EQ(record.index, 7u);
    EXPECT_EQ(record.adapterName, "eth0");
    EXPECT_EQ(record.description, "Ethernet (wired)");
    EXPECT_EQ(record.dhcpEnabled, 1u);
    EXPECT_EQ(record.adapterType, 71u);
    ASSERT_EQ(record.hwAddressLength, 6u);
    // Eight bytes are compared although the length is 6, so the two bytes behind the address must
    // be zero.
    const uint8_t expected[8] = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56, 0, 0};
    EXPECT_EQ(std::memcmp(record.hwAddress, expected, sizeof expected), 0);
    EXPECT_EQ(record.linkSpeed, 0);
  }
}

TEST_F(AdapterListTest, AdaptersKeepTheirOrderAndTheLookupFindsTheLaterAdapter) {
  platform.adapters = {
      MakeAdapter(3, "A",
                  {{"10.1.0.1", "255.0.0.0"}, {"10.1.0.2", "255.0.0.0"}, {"10.1.0.3", "255.0.0.0"}},
                  "10.1.0.254"),
      MakeAdapter(9, "B", {{"192.168.5.2", "255.255.255.0"}}, "192.168.5.1"),
  };

  ASSERT_EQ(list.BuildAdapterList(), 1);
  EXPECT_EQ(Addresses(),
            (std::vector<std::string>{"10.1.0.1", "10.1.0.2", "10.1.0.3", "192.168.5.2"}));
  EXPECT_EQ(list.adapterCount, 2);
  EXPECT_EQ(list.addressCount, 4);

  // Both lookups run on the list built above. The second asks for the adapter listed first, so the
  // answer doesn't depend on the order of the calls.
  uint32_t index = 0;
  ASSERT_TRUE(list.FindAdapterIndexByGateway("192.168.5.1", index));
  EXPECT_EQ(index, 9u);
  ASSERT_TRUE(list.FindAdapterIndexByGateway("10.1.0.254", index));
  EXPECT_EQ(index, 3u);
}

// The adapter with index 4 is listed before the one with index 2, so the answer 4 shows that list
// order decides and not the lower index. No build comes first; the lookup makes the list.
TEST_F(AdapterListTest, TheFirstAdapterWithAGatewayWinsTheLookup) {
  platform.adapters = {
      MakeAdapter(4, "first", {{"10.0.0.2", "255.255.255.0"}}, "10.0.0.1"),
      MakeAdapter(2, "second", {{"10.0.0.3", "255.255.255.0"}}, "10.0.0.1"),
  };
  uint32_t index = 0;
  ASSERT_TRUE(list.FindAdapterIndexByGateway("10.0.0.1", index));
  EXPECT_EQ(index, 4u);
}

TEST_F(AdapterListTest, UnspecifiedAddressesAreSkippedButTheirAdapterCounts) {
  platform.adapters = {MakeAdapter(5, "no address", {{"0.0.0.0", "0.0.0.0"}}, "")};

  // The result tells whether there are records, not whether the query worked: the one adapter was
  // walked and counted, yet its only address was skipped.
  EXPECT_EQ(list.BuildAdapterList(), 0);
  EXPECT_TRUE(list.records.empty());
  EXPECT_EQ(list.adapterCount, 1);
  EXPECT_EQ(list.addressCount, 0);
}

// The working record still carries the adapter's first address in ipAddressValue, even when that
// first address was skipped.
TEST_F(AdapterListTest, OnlyTheExactUnspecifiedTextIsSkipped) {
  platform.adapters = {MakeAdapter(
      5, "mixed", {{"0.0.0.0", "0.0.0.0"}, {"0.0.0.00", "255.0.0.0"}, {"10.0.0.9", "255.0.0.0"}},
      "10.0.0.1")};

  ASSERT_EQ(list.BuildAdapterList(), 1);
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"0.0.0.00", "10.0.0.9"}));
  EXPECT_EQ(list.records[1].ipMask, "255.0.0.0");
  EXPECT_EQ(list.records[1].ipAddressValue, 0u);
  EXPECT_EQ(list.addressCount, 2);
}

TEST_F(AdapterListTest, GatewayTextsMatchOnlyAsAWhole) {
  platform.adapters = {MakeAdapter(6, "eth", {{"10.0.0.2", "255.0.0.0"}}, "10.0.0.1")};
  // The texts cover a leading blank, a trailing blank, a longer address that starts with the
  // gateway, a cut one and an empty one. The index still holding 12345 shows that a failed lookup
  // leaves the caller's variable alone.
  for (const char* text : {" 10.0.0.1", "10.0.0.1 ", "10.0.0.10", "10.0.0.", ""}) {
    uint32_t index = 12345;
    EXPECT_FALSE(list.FindAdapterIndexByGateway(text, index)) << '"' << text << '"';
    EXPECT_EQ(index, 12345u) << '"' << text << '"';
  }
}

TEST_F(AdapterListTest, AFailedQueryLeavesTheListEmptyAndStillProbes) {
  struct Case {
    const char* name;
    void (*arrange)(RecordingIpHelper&);
  } cases[] = {
      {"the sizing call fails",
       [](RecordingIpHelper& p) { p.failures[Call::kGetAdaptersInfo] = 31; }},
      {"no adapters at all", [](RecordingIpHelper& p) { p.adapters.clear(); }},
      {"no memory", [](RecordingIpHelper& p) { p.failAllocation = true; }},
  };
  for (const Case& c : cases) {
    // Hides the fixture's platform, so that each case starts with counters at zero and no failure
    // left over from the case before.
    RecordingIpHelper platform;
    platform.adapters = {MakeAdapter(6, "eth", {{"10.0.0.2", "255.0.0.0"}}, "10.0.0.1")};
    c.arrange(platform);
    AdapterList list(platform);

    EXPECT_EQ(list.BuildAdapterList(), 0) << c.name;
    EXPECT_TRUE(list.records.empty()) << c.name;
    EXPECT_EQ(list.adapterCount, 0) << c.name;
    EXPECT_EQ(list.addressCount, 0) << c.name;
    EXPECT_EQ(platform.linkSpeedProbes, 1) << c.name;
    // RecordingIpHelper counts only blocks that aren't null, so equal numbers mean that each block
    // handed out came back, also when the allocation itself was refused.
    EXPECT_EQ(platform.allocations, platform.frees) << c.name;
  }
}

TEST_F(AdapterListTest, TheBufferIsReadByTwoCallsAndGivenBack) {
  platform.adapters = {MakeAdapter(6, "eth", {{"10.0.0.2", "255.0.0.0"}}, "10.0.0.1")};
  list.BuildAdapterList();
  // One call asks for the size and the second fills the buffer, which is why a single allocation
  // goes with two calls.
  EXPECT_EQ(platform.calls[Call::kGetAdaptersInfo], 2);
  EXPECT_EQ(platform.allocations, 1);
  EXPECT_EQ(platform.frees, 1);
}

TEST_F(AdapterListTest, TheLookupBuildsAListThatWasNeverBuiltOnce) {
  platform.adapters = {MakeAdapter(6, "eth", {{"10.0.0.2", "255.0.0.0"}}, "10.0.0.1")};
  uint32_t index = 0;

  ASSERT_TRUE(list.FindAdapterIndexByGateway("10.0.0.1", index));
  EXPECT_EQ(index, 6u);
  // Each build probes the link speeds once, so this counter serves as the number of builds.
  EXPECT_EQ(platform.linkSpeedProbes, 1);

  // The changed adapters go unseen because the list already exists: the new gateway isn't found,
  // the index keeps the 6 from before and no second probe happens.
  platform.adapters = {MakeAdapter(8, "new", {{"10.0.0.3", "255.0.0.0"}}, "10.0.0.7")};
  EXPECT_FALSE(list.FindAdapterIndexByGateway("10.0.0.7", index));
  EXPECT_EQ(index, 6u);
  EXPECT_EQ(platform.linkSpeedProbes, 1);
}

// The adapter has the wanted gateway but gave no record, so the lookup fails. The probe count
// staying at 1 shows that an empty record list alone doesn't cause another build; a build that
// counted an adapter is enough.
TEST_F(AdapterListTest, ABuildThatWalkedAdaptersIsNotRepeatedByTheLookup) {
  platform.adapters = {MakeAdapter(5, "no address", {{"0.0.0.0", "0.0.0.0"}}, "10.0.0.1")};
  ASSERT_EQ(list.BuildAdapterList(), 0);

  uint32_t index = 0;
  EXPECT_FALSE(list.FindAdapterIndexByGateway("10.0.0.1", index));
  EXPECT_EQ(platform.linkSpeedProbes, 1);
}

TEST_F(AdapterListTest, ALookupAfterAFailedQueryTriesAgain) {
  platform.failures[Call::kGetAdaptersInfo] = 31;
  ASSERT_EQ(list.BuildAdapterList(), 0);

  uint32_t index = 0;
  EXPECT_FALSE(list.FindAdapterIndexByGateway("10.0.0.1", index));
  // One probe comes from the failed build and one from the lookup, which built again because the
  // failed query had left nothing behind.
  EXPECT_EQ(platform.linkSpeedProbes, 2);

  platform.failures.clear();
  platform.adapters = {MakeAdapter(6, "eth", {{"10.0.0.2", "255.0.0.0"}}, "10.0.0.1")};
  ASSERT_TRUE(list.FindAdapterIndexByGateway("10.0.0.1", index));
  EXPECT_EQ(index, 6u);
}

TEST_F(AdapterListTest, ARebuildReplacesTheRecordsAndTheirLinkSpeeds) {
  platform.adapters = {MakeAdapter(6, "eth", {{"10.0.0.2", "255.0.0.0"}}, "10.0.0.1")};
  // The speed is found by the description "eth"; the name that MakeAdapter gives this adapter is
  // "if6".
  platform.linkSpeeds = {{"eth", 1000000000}};
  ASSERT_EQ(list.BuildAdapterList(), 1);
  ASSERT_EQ(list.records[0].linkSpeed, 1000000000);

  // With the speeds cleared, a value carried over from the first build would still read
  // 1000000000. Likewise, records added to the old ones would make three instead of two.
  platform.linkSpeeds.clear();
  platform.adapters.push_back(MakeAdapter(7, "wlan", {{"10.9.0.2", "255.0.0.0"}}, "10.9.0.1"));
  ASSERT_EQ(list.BuildAdapterList(), 1);
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"10.0.0.2", "10.9.0.2"}));
  EXPECT_EQ(list.records[0].linkSpeed, 0);
  EXPECT_EQ(list.adapterCount, 2);
  EXPECT_EQ(list.addressCount, 2);
}

TEST_F(AdapterListTest, RecordAtAnswersOnlyPositionsOfTheList) {
  platform.adapters = {
      MakeAdapter(6, "eth", {{"10.0.0.2", "255.0.0.0"}, {"10.0.0.3", "255.0.0.0"}}, "10.0.0.1")};
  list.BuildAdapterList();
  // The list has positions 0 and 1, so 1 is the last valid one and 2 the first beyond the end.
  ASSERT_NE(list.RecordAt(1), nullptr);
  EXPECT_EQ(list.RecordAt(1)->ipAddress, "10.0.0.3");
  EXPECT_EQ(list.RecordAt(2), nullptr);
  EXPECT_EQ(list.RecordAt(-1), nullptr);
}

}  // namespace
}  // namespace korvel
