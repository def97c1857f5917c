// Link speeds and the Wi-Fi mark, read from a made-up /sys/class/net in a scratch directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/link/LinkType.h"
#include "platform/linux/sysfs/SysfsLinkSpeeds.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

namespace fs = std::filesystem;

// Tests lay out link directories under root_ with AddLink, then compare what
// EnumerateSysfsLinkSpeeds or IsWirelessLink reads back from them. SetUp makes a fresh root_ for
// each test and TearDown deletes it, so links written by one test never show up in another.
// Enumerate gathers the reported instances into a vector in callback order, which lets the tests
// check order as well as content. The links have to be written before that call.
class FakeSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the closing X's in place, so the pattern must be a writable string that
    // ends in them.
    std::string pattern = (fs::temp_directory_path() / "korvel-sysfs-XXXXXX").string();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test writes beneath an
    // empty root_.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // With an error_code remove_all reports a failure there instead of throwing, so a failed
    // cleanup does not fail the test.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A link directory; nullopt leaves the file out, as sysfs does for values a link cannot give.
  void AddLink(const std::string& name, std::optional<std::string> ifindex,
               std::optional<std::string> speed, std::optional<std::string> alias = "\n") {
    fs::create_directories(root_ / name);
    Write(name, "ifindex", ifindex);
    Write(name, "speed", speed);
    Write(name, "ifalias", alias);
  }

  void Write(const std::string& link, const std::string& file, std::optional<std::string> text) {
    // Testing the optional and not the text keeps a missing file distinct from an empty one.
    if (text) {
      // The temporary stream closes at the end of the statement, so the text is written out before
      // anything reads it.
      std::ofstream(root_ / link / file) << *text;
    }
  }

  std::vector<LinkSpeedInstance> Enumerate() {
    std::vector<LinkSpeedInstance> instances;
    EnumerateSysfsLinkSpeeds(root_, [&](const LinkSpeedInstance& i) { instances.push_back(i); });
    return instances;
  }

  fs::path root_;
};

// By name the links sort a-third, b-second, z-first, the reverse of index order, and as text "12"
// comes before "2", so only a numeric sort by index passes. Speed files hold Mb/s and the
// bandwidth is in bit/s: 10 becomes 10 * 1,000,000 = 10,000,000.
TEST_F(FakeSysfs, OneInstancePerLinkButLoInIndexOrderNamedByAliasElseName) {
  // A missing speed alone does not drop a link, as the bandwidth test shows, so the count of 3
  // means lo is left out for being lo.
  AddLink("lo", "1\n", std::nullopt);
  AddLink("b-second", "3\n", "1000\n");
  AddLink("a-third", "12\n", "100\n", "Backup link\n");
  AddLink("z-first", "2\n", "10\n");
  std::vector<LinkSpeedInstance> instances = Enumerate();
  ASSERT_EQ(instances.size(), 3u);
  EXPECT_EQ(instances[0].name, "z-first");
  EXPECT_EQ(instances[0].currentBandwidth, 10000000);
  EXPECT_EQ(instances[1].name, "b-second");
  EXPECT_EQ(instances[1].currentBandwidth, 1000000000);
  EXPECT_EQ(instances[2].name, "Backup link");
  EXPECT_EQ(instances[2].currentBandwidth, 100000000);
}

// Every case still yields an instance; only its bandwidth is empty. A speed of 0 is a reading and
// stays distinct from an absent one.
TEST_F(FakeSysfs, BandwidthIsAbsentUnlessTheBitRateFitsInt32) {
  struct Case {
    std::optional<std::string> speed;
    std::optional<int32_t> bandwidth;
  };
  // The text must be digits with at most a closing newline, so a trailing space is refused. The
  // twenty-digit value is too big even for 64 bits and must not wrap into a plausible number.
  const std::vector<Case> cases = {
      {"0\n", 0},
      {"2147\n", 2147000000},
      {"2148\n", std::nullopt},   // 2,148,000,000 is past INT32_MAX
      {"10000\n", std::nullopt},  // a veth's 10 Gb/s
      {"-1\n", std::nullopt},     // SPEED_UNKNOWN
      {std::nullopt, std::nullopt},
      {"fast\n", std::nullopt},
      {"100 \n", std::nullopt},
      {"\n", std::nullopt},
      {"99999999999999999999\n", std::nullopt},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // The index rises with i (link0 gets 2, link9 gets 11), so the instance at position i belongs
    // to cases[i] whatever order the directory is listed in.
    AddLink("link" + std::to_string(i), std::to_string(i + 2), cases[i].speed);
  }
  std::vector<LinkSpeedInstance> instances = Enumerate();
  ASSERT_EQ(instances.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(instances[i].currentBandwidth, cases[i].bandwidth)
        << "speed " << cases[i].speed.value_or("(none)");
    EXPECT_EQ(instances[i].name, "link" + std::to_string(i));
  }
}

// Here the alias file does not exist, whereas AddLink's default writes a bare newline; both lead
// to the directory name. The index and speed also show that the closing newline is optional.
TEST_F(FakeSysfs, AMissingAliasFileFallsBackToTheName) {
  AddLink("eth0", "2", "100", std::nullopt);
  std::vector<LinkSpeedInstance> instances = Enumerate();
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(instances[0].name, "eth0");
}

TEST_F(FakeSysfs, ADirectoryThatCannotBeReadGivesNothing) {
  std::vector<LinkSpeedInstance> instances;
  EnumerateSysfsLinkSpeeds(root_ / "missing",
                           [&](const LinkSpeedInstance& i) { instances.push_back(i); });
  EXPECT_TRUE(instances.empty());
}

// Entries that are no link, wherever the directory lists them, take no link away.
TEST_F(FakeSysfs, EntriesWithoutAReadableIndexArePassedOver) {
  struct NotALink {
    const char* name;
    bool directory;
    std::optional<std::string> ifindex;
  };
  const std::vector<NotALink> entries = {
      {"bonding_masters", false, std::nullopt},  // the bonding driver's control file
      {"gone", true, std::nullopt},              // a link removed while the folder is read
      {"garbled", true, "two\n"},
  };
  for (const NotALink& entry : entries) {
    if (entry.directory) {
      // The speed is a good one, so only the missing or unreadable index can keep the entry out.
      AddLink(entry.name, entry.ifindex, "100\n");
    } else {
      std::ofstream(root_ / entry.name) << "bond0\n";
    }
  }
  for (const char* link : {"a0", "m0", "z0"}) {
    // The indexes come from the first letter: a0 gets 2, m0 gets 14 and z0 gets 27. In a sorted
    // listing these names surround the bad entries, so a reader that stopped at the first bad one
    // would lose links.
    AddLink(link, std::to_string(link[0] - 'a' + 2), "100\n");
  }
  std::vector<std::string> names;
  for (const LinkSpeedInstance& instance : Enumerate()) {
    names.push_back(instance.name.value_or("(no name)"));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a0", "m0", "z0"}));
}

// Either mark is enough, a wireless directory or a phy80211 entry, but the index passed in must
// also match the link's ifindex file.
TEST_F(FakeSysfs, WirelessMarkCountsOnlyForTheLinkWithThatIndex) {
  AddLink("wlan0", "4\n", "100");
  fs::create_directories(root_ / "wlan0" / "wireless");
  AddLink("wlan1", "5\n", "100");
  // The target is an existing directory, so the mark resolves even for a check that follows
  // symbolic links.
  fs::create_symlink(root_ / "wlan0", root_ / "wlan1" / "phy80211");
  AddLink("eth0", "6\n", "100");

  EXPECT_TRUE(IsWirelessLink(root_, "wlan0", 4));
  EXPECT_TRUE(IsWirelessLink(root_, "wlan1", 5));
  EXPECT_FALSE(IsWirelessLink(root_, "eth0", 6));
  EXPECT_FALSE(IsWirelessLink(root_, "wlan0", 9)) << "a link of another namespace by that name";
  EXPECT_FALSE(IsWirelessLink(root_, "../wlan0", 4));
  EXPECT_FALSE(IsWirelessLink(root_, "absent", 4));
}

}  // namespace
}  // namespace korvel::test
