// The byte entry point that fuzzing drives: any bytes, at any alignment, give an outcome.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/KernelDatagram.h"
#include "support/NetlinkMessageBuilder.h"

namespace korvel::test {
using namespace korvel::linux_platform;
namespace {

// A 16-byte datagram: just a netlink header, claiming length bytes.
std::vector<uint8_t> BareHeader(uint16_t type, uint32_t length) {
  // The claimed length is stored as given and never compared with the 16 bytes returned, which is
  // what lets a caller build a header that lies about its size.
  nlmsghdr header{};
  header.nlmsg_len = length;
  header.nlmsg_type = type;
  std::vector<uint8_t> bytes(sizeof header);
  std::memcpy(bytes.data(), &header, sizeof header);
  return bytes;
}

// The claims range from one byte too many (17 in a 16-byte datagram) to values that turn negative
// in a signed 32-bit integer, such as 0x80000010. The last case has 15 bytes, too few for any
// header. None may leave a row behind.
TEST(KernelDatagram, HeadersClaimingMoreThanTheDatagramAreMalformed) {
  struct Case {
    std::string name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"noop of 0xF0000000 bytes", BareHeader(NLMSG_NOOP, 0xF0000000)},
      {"route of 0x80000010 bytes", BareHeader(RTM_NEWROUTE, 0x80000010)},
      {"route of 17 bytes", BareHeader(RTM_NEWROUTE, 17)},
      {"header cut short", std::vector<uint8_t>(15, 0)},
  };
  for (const Case& c : cases) {
    KernelDatagramContents contents;
    EXPECT_EQ(ReadKernelDatagram(c.bytes.data(), c.bytes.size(), &contents), EBADMSG) << c.name;
    EXPECT_TRUE(contents.rows.empty()) << c.name;
  }
}

TEST(KernelDatagram, ReadsAMultipathRouteFromUnalignedBytes) {
  DatagramBuilder datagram;
  rtmsg* header = datagram.BeginRoute();
  header->rtm_dst_len = 8;
  header->rtm_type = RTN_UNICAST;
  header->rtm_table = RT_TABLE_MAIN;
  datagram.PutBytes(RTA_DST, std::vector<uint8_t>{10, 0, 0, 0}.data(), 4);
  datagram.PutMultipath({{Ipv4(10, 1, 0, 1), 3, 0}, {Ipv4(10, 2, 0, 1), 4, 0}});
  datagram.End();
  // The spare first byte lets the datagram start at an odd offset, where its 32-bit fields are
  // misaligned.
  std::vector<uint8_t> bytes(datagram.Length() + 1);
  std::memcpy(bytes.data() + 1, datagram.Data(), datagram.Length());

  KernelDatagramContents contents;
  EXPECT_EQ(ReadKernelDatagram(bytes.data() + 1, datagram.Length(), &contents), kOk);
  // One route message with two next hops gives one row per hop.
  EXPECT_EQ(contents.rows.size(), 2u);
  EXPECT_EQ(contents.rebuiltRoutes, 3u);  // whole, and less each of its two hops
}

}  // namespace
}  // namespace korvel::test
