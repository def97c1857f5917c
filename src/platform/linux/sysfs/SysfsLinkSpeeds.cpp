/*
 * Reports the speed of each network link found under a sysfs folder. The links are first listed
 * with their indexes and sorted, and only then are alias and speed read, one link at a time, just
 * before its callback. A link that vanishes in between is therefore still reported, under its
 * plain name and without a bandwidth.
 */
#include "platform/linux/sysfs/SysfsLinkSpeeds.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/linux/sysfs/SysfsFile.h"

namespace korvel::linux_platform {

namespace {

constexpr int64_t kBitsPerMegabit = 1000000;

struct LinkEntry {
  uint32_t index = 0;
  std::string name;
};

// Accepts the text only if all of it is a number. from_chars stops quietly at the first foreign
// character, so "100x" would otherwise read as 100.
template <class Number>
std::optional<Number> ParseNumber(const std::string& text) {
  Number value{};
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// The links in directory order. Not every entry is a link: the bonding driver adds a plain
// file, bonding_masters, and a link that goes away while the folder is read has no index any
// more; such entries have no readable index and are passed over.
std::vector<LinkEntry> ListLinks(const std::filesystem::path& sysfsNet) {
  std::vector<LinkEntry> links;
  std::error_code error;
  std::filesystem::directory_iterator entry(sysfsNet, error);
  // The error_code forms keep a missing folder or a failed step from throwing; the loop ends and
  // the links found so far are kept.
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (name == "lo") {
      continue;
    }
    std::optional<std::string> indexText = ReadSysfsText(entry->path() / "ifindex");
    std::optional<uint32_t> index = indexText ? ParseNumber<uint32_t>(*indexText) : std::nullopt;
    if (!index) {
      continue;
    }
    links.push_back(LinkEntry{*index, std::move(name)});
  }
  return links;
}

std::optional<int32_t> BandwidthOf(const std::filesystem::path& link) {
  std::optional<std::string> speedText = ReadSysfsText(link / "speed");
  std::optional<int64_t> megabits = speedText ? ParseNumber<int64_t>(*speedText) : std::nullopt;
  // The limit is 2147483647 / 1000000 = 2147, tested before multiplying so that the product fits.
  // 1000 Mb/s gives 1000000000, while 2500 and -1 give nothing.
  if (!megabits || *megabits < 0 ||
      *megabits > std::numeric_limits<int32_t>::max() / kBitsPerMegabit) {
    return std::nullopt;
  }
  return static_cast<int32_t>(*megabits * kBitsPerMegabit);
}

LinkSpeedInstance InstanceOf(const std::filesystem::path& sysfsNet, const LinkEntry& link) {
  std::filesystem::path directory = sysfsNet / link.name;
  std::optional<std::string> alias = ReadSysfsText(directory / "ifalias");
  LinkSpeedInstance instance;
  // An unreadable alias and an empty one both fall back to the link name.
  instance.name = alias && !alias->empty() ? *alias : link.name;
  instance.currentBandwidth = BandwidthOf(directory);
  return instance;
}

}  // namespace

void EnumerateSysfsLinkSpeeds(const std::filesystem::path& sysfsNet,
                              const std::function<void(const LinkSpeedInstance&)>& onInstance) {
  std::vector<LinkEntry> links = ListLinks(sysfsNet);
  // Directory order is arbitrary, so the index order has to be made here.
  std::stable_sort(links.begin(), links.end(),
                   [](const LinkEntry& a, const LinkEntry& b) { return a.index < b.index; });
  for (const LinkEntry& link : links) {
    onInstance(InstanceOf(sysfsNet, link));
  }
}

}  // namespace korvel::linux_platform
