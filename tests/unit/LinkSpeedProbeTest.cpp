/*
 * ProbeLinkSpeeds takes name and speed pairs from the platform and stores each speed in the first
 * record whose description matches the name. The tests feed it a fake list of pairs and then look
 * at linkSpeed in the records. They fix how names are compared, which of several equal records is
 * written, what a repeated name does, and what remains when the source fails midway. The last test
 * reaches the probe through BuildAdapterList.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "adapters/LinkSpeedProbe.h"
#include "support/PlatformFixtures.h"

namespace korvel {
namespace {

// Each record gets only a description, so its linkSpeed starts at the default, which the tests
// expect to be 0 wherever nothing is stored.
std::vector<TAdapterData_Tag> RecordsDescribedAs(std::vector<std::string> descriptions) {
  std::vector<TAdapterData_Tag> records;
  for (std::string& description : descriptions) {
    TAdapterData_Tag record;
    record.description = std::move(description);
    records.push_back(std::move(record));
  }
  return records;
}

// Only ASCII letters are folded; everything else must match byte for byte, including length and
// outer blanks. So "É" does not match "é", though the plain letters around it fold. "@" and "`"
// differ by 0x20, just as "A" and "a" do, so folding by that bit alone would wrongly match them.
TEST(LinkSpeedProbeTest, NamesMatchDescriptionsFoldingOnlyTheLettersAToZ) {
  struct Case {
    const char* description;
    // A missing name counts as empty text: it matches the description "" and stores 42, but not
    // "eth0".
    std::optional<std::string> name;
    // A missing speed stores 0. Negative speeds are kept with their sign in the wider linkSpeed.
    std::optional<int32_t> bandwidth;
    int64_t expected;
  } cases[] = {
      {"Intel(R) Ethernet", "Intel(R) Ethernet", 1000000000, 1000000000},
      {"Intel(R) Ethernet", "INTEL(R) ETHERNET", 100000000, 100000000},
      {"Intel(R) Ethernet", "intel(r) ethernet", 10, 10},
      {"Intel(R) Ethernet", "Intel[R] Ethernet", 10, 0},
      {"Intel(R) Ethernet", "Intel(R) Ethernet ", 10, 0},
      {"Intel(R) Ethernet", " Intel(R) Ethernet", 10, 0},
      {"Intel(R) Ethernet", "Intel(R) Ethernet 2", 10, 0},
      {"Intel(R) Ethernet", "Intel(R) Ether", 10, 0},
      {"Carte réseau", "CARTE RÉSEAU", 10, 0},
      {"Carte réseau", "CARTE RéSEAU", 10, 10},
      {"eth_0", "ETH_0", 10, 10},
      {"eth@0", "eth`0", 10, 0},
      {"", std::nullopt, 42, 42},
      {"eth0", std::nullopt, 42, 0},
      {"", "", 42, 42},
      {"eth0", "eth0", std::nullopt, 0},
      {"eth0", "eth0", -1, -1},
      {"eth0", "eth0", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
      {"eth0", "eth0", std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
  };
  for (const Case& c : cases) {
    InMemoryIpHelper platform;
    platform.linkSpeeds = {{c.name, c.bandwidth}};
    std::vector<TAdapterData_Tag> records = RecordsDescribedAs({c.description});

    ProbeLinkSpeeds(platform, records);

    EXPECT_EQ(records[0].linkSpeed, c.expected)
        << '"' << c.description << "\" named \"" << c.name.value_or("<not text>") << '"';
  }
}

// The search stops at the first match, so later records with the same description keep 0.
TEST(LinkSpeedProbeTest, OnlyTheFirstRecordOfADescriptionTakesTheSpeed) {
  InMemoryIpHelper platform;
  platform.linkSpeeds = {{"eth0", 100}};
  std::vector<TAdapterData_Tag> records = RecordsDescribedAs({"wlan0", "eth0", "eth0", "eth0"});

  ProbeLinkSpeeds(platform, records);

  EXPECT_EQ(records[0].linkSpeed, 0);
  EXPECT_EQ(records[1].linkSpeed, 100);
  EXPECT_EQ(records[2].linkSpeed, 0);
  EXPECT_EQ(records[3].linkSpeed, 0);
}

TEST(LinkSpeedProbeTest, ALaterInstanceOfTheSameNameOverwrites) {
  InMemoryIpHelper platform;
  // The first record takes 100 from "eth0" and is then overwritten by "ETH0", which matches by
  // folding and has no speed, so it ends at 0 and not at 100.
  platform.linkSpeeds = {{"eth0", 100}, {"wlan0", 54}, {"ETH0", std::nullopt}};
  std::vector<TAdapterData_Tag> records = RecordsDescribedAs({"eth0", "wlan0"});
  records[0].linkSpeed = 7;

  ProbeLinkSpeeds(platform, records);

  EXPECT_EQ(records[0].linkSpeed, 0);
  EXPECT_EQ(records[1].linkSpeed, 54);
}

TEST(LinkSpeedProbeTest, AFailingSourceKeepsWhatWasStoredBeforeIt) {
  InMemoryIpHelper platform;
  platform.linkSpeeds = {{"eth0", 100}, {"wlan0", 54}, {"eth1", 10}};
  // The source gives one pair and then fails: "eth0" is stored, while the two later names never
  // reach their records.
  platform.linkSpeedFailureAfter = 1;
  std::vector<TAdapterData_Tag> records = RecordsDescribedAs({"eth0", "wlan0", "eth1"});

  ProbeLinkSpeeds(platform, records);

  EXPECT_EQ(records[0].linkSpeed, 100);
  EXPECT_EQ(records[1].linkSpeed, 0);
  EXPECT_EQ(records[2].linkSpeed, 0);
}

TEST(LinkSpeedProbeTest, AnEmptyListStillHearsEveryInstance) {
  InMemoryIpHelper platform;
  platform.linkSpeeds = {{"eth0", 100}, {std::nullopt, 5}};
  std::vector<TAdapterData_Tag> records;

  ProbeLinkSpeeds(platform, records);

  // The platform is asked even when there is no record that could take a speed.
  EXPECT_EQ(platform.linkSpeedProbes, 1);
  EXPECT_TRUE(records.empty());
}

TEST(LinkSpeedProbeTest, TheBuildOfTheListProbesTheNewRecords) {
  InMemoryIpHelper platform;
  platform.adapters = {
      MakeAdapter(3, "Wired", {{"10.0.0.2", "255.0.0.0"}, {"10.0.0.3", "255.0.0.0"}}, "10.0.0.1")};
  platform.linkSpeeds = {{"WIRED", 1000}};
  AdapterList list(platform);

  ASSERT_EQ(list.BuildAdapterList(), 1);

  // One adapter with two addresses gives two records with the same description, so only the first
  // takes the speed of "WIRED".
  EXPECT_EQ(list.records[0].linkSpeed, 1000);
  EXPECT_EQ(list.records[1].linkSpeed, 0);
}

}  // namespace
}  // namespace korvel
