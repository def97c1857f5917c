/*
 * Checks the conversions between the Windows adapter and route structures and the program's own
 * records. The adapter tests build IP_ADAPTER_INFO records with Adapter and SetText, link them
 * where needed, and read them through AdapterRecordsFromChain. They look at order, at fields
 * filled to the last byte and at an empty chain, which ServeAdapters must answer with an error.
 * The route test sends each row to a ForwardRow and back and compares the bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/BufferProtocol.h"
#include "platform/windows/MibConversion.h"

namespace korvel {
namespace {

// An IP_ADAPTER_INFO chain laid out as the platform lays it out: fixed records, address
// entries chained by Next.
struct AdapterChain {
  // Records are linked by raw pointers into these vectors. Growing a vector after linking can move
  // its elements and leave the Next pointers dangling, so fill first and link last.
  std::vector<IP_ADAPTER_INFO> adapters;
  std::vector<IP_ADDR_STRING> extraAddresses;

  // An empty chain is a null pointer, as AdapterRecordsFromChain expects it.
  const IP_ADAPTER_INFO* first() const { return adapters.empty() ? nullptr : &adapters[0]; }
};

void SetText(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

IP_ADAPTER_INFO Adapter(DWORD index, const std::string& name, const std::string& address,
                        const std::string& mask, const std::string& gateway) {
  // Zeroing leaves the Next pointers null, so a single adapter is already a complete chain with
  // one address and one gateway entry.
  IP_ADAPTER_INFO adapter{};
  adapter.Index = index;
  adapter.Type = MIB_IF_TYPE_ETHERNET;
  // The braces make the name differ from the description, so a test notices if the two fields are
  // swapped.
  SetText(adapter.AdapterName, sizeof adapter.AdapterName, "{" + name + "}");
  SetText(adapter.Description, sizeof adapter.Description, name);
  SetText(adapter.IpAddressList.IpAddress.String, 16, address);
  SetText(adapter.IpAddressList.IpMask.String, 16, mask);
  SetText(adapter.GatewayList.IpAddress.String, 16, gateway);
  adapter.AddressLength = 6;
  const BYTE mac[6] = {0x02, 0x11, 0x22, 0x33, 0x44, static_cast<BYTE>(index)};
  std::memcpy(adapter.Address, mac, sizeof mac);
  return adapter;
}

// Links Next pointers once the vectors no longer move.
void Chain(AdapterChain& chain) {
  // Written as i + 1 < size because size - 1 would wrap for an empty vector. The last adapter
  // keeps its null Next, which ends the chain.
  for (size_t i = 0; i + 1 < chain.adapters.size(); ++i) {
    chain.adapters[i].Next = &chain.adapters[i + 1];
  }
}

using Addresses = std::vector<std::pair<std::string, std::string>>;

TEST(AdapterRecordsFromChainTest, TakesEachAdapterWithItsAddressesInOrder) {
  AdapterChain chain;
  chain.adapters.push_back(Adapter(11, "wired", "10.0.0.5", "255.255.255.0", "10.0.0.1"));
  chain.adapters.push_back(Adapter(12, "tunnel", "0.0.0.0", "0.0.0.0", "0.0.0.0"));
  chain.extraAddresses.resize(1);
  SetText(chain.extraAddresses[0].IpAddress.String, 16, "10.0.0.6");
  SetText(chain.extraAddresses[0].IpMask.String, 16, "255.255.0.0");
  // The first address entry is embedded in the adapter and further ones hang from its Next. The
  // link is made only after extraAddresses has its final size.
  chain.adapters[0].IpAddressList.Next = &chain.extraAddresses[0];
  Chain(chain);

  const std::vector<AdapterRecord> records = AdapterRecordsFromChain(chain.first());

  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].index, 11u);
  EXPECT_EQ(records[0].name, "{wired}");
  EXPECT_EQ(records[0].description, "wired");
  EXPECT_EQ(records[0].addresses,
            (Addresses{{"10.0.0.5", "255.255.255.0"}, {"10.0.0.6", "255.255.0.0"}}));
  EXPECT_EQ(records[0].gateway, "10.0.0.1");
  EXPECT_EQ(records[0].hardwareAddress, (std::vector<uint8_t>{0x02, 0x11, 0x22, 0x33, 0x44, 11}));
  // The "0.0.0.0" texts pass as they are: leaving them out is the adapter list's rule.
  EXPECT_EQ(records[1].addresses, (Addresses{{"0.0.0.0", "0.0.0.0"}}));
  EXPECT_EQ(records[1].gateway, "0.0.0.0");
}

TEST(AdapterRecordsFromChainTest, StaysInsideEveryFixedField) {
  struct Case {
    const char* what;
    // The length the record claims, which may exceed the 8 bytes of the Address field: a claimed
    // 20 must yield 8.
    UINT reportedLength;
    size_t expectedLength;
  } cases[] = {
      {"no hardware address", 0, 0},
      {"an Ethernet address", 6, 6},
      {"the whole field", 8, 8},
      {"a length beyond the field", 20, 8},
  };
  for (const Case& c : cases) {
    IP_ADAPTER_INFO adapter = Adapter(3, "x", "10.1.1.1", "255.0.0.0", "");
    adapter.AddressLength = c.reportedLength;
    // Texts that fill their fields to the last byte, without a terminating NUL.
    std::memset(adapter.Description, 'd', sizeof adapter.Description);
    // With all 16 bytes used there is no terminator, and reading it as a C string would run into
    // the neighbouring field. The reader must stop at the field's size and still keep all 16
    // characters.
    std::memset(adapter.GatewayList.IpAddress.String, '9', 16);
    const std::vector<AdapterRecord> records = AdapterRecordsFromChain(&adapter);
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].hardwareAddress.size(), c.expectedLength) << c.what;
    EXPECT_EQ(records[0].description.size(), sizeof adapter.Description) << c.what;
    EXPECT_EQ(records[0].gateway, std::string(16, '9')) << c.what;
  }
}

TEST(AdapterRecordsFromChainTest, AnEmptyChainServesNoData) {
  const std::vector<AdapterRecord> records = AdapterRecordsFromChain(nullptr);
  EXPECT_TRUE(records.empty());
  uint32_t size = 0;
  // A null buffer with size 0 would otherwise ask for the size needed; with no records the answer
  // is the error instead.
  EXPECT_EQ(ServeAdapters(records, nullptr, &size), static_cast<Status>(ERROR_NO_DATA));
  EXPECT_EQ(ERROR_NO_DATA, 232u);
}

TEST(ForwardRowConversionTest, EveryFieldGoesAndComesBackUnchanged) {
  struct Case {
    const char* what;
    // Type and Proto have their own braces because the Windows header declares them as unions. The
    // values 1 to 14 expose swapped fields, and the row of all bits set exposes a narrowed one.
    MIB_IPFORWARDROW mib;
  } cases[] = {
      {"a default route", {0, 0, 0, 0x0132A8C0, 11, {4}, {3}, 0, 0, 25, ~0u, ~0u, ~0u, ~0u}},
      {"an on-link route", {0x0032A8C0, 0x00FFFFFF, 0, 0, 11, {3}, {2}, 7, 0, 281, 0, 0, 0, 0}},
      {"every field distinct", {1, 2, 3, 4, 5, {6}, {7}, 8, 9, 10, 11, 12, 13, 14}},
      {"all bits set", {~0u, ~0u, ~0u, ~0u, ~0u, {~0u}, {~0u}, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u}},
  };
  for (const Case& c : cases) {
    const ForwardRow row = ForwardRowFromMib(c.mib);
    // Checked by name as well as by round trip: if both conversions swapped the same two fields,
    // the errors would cancel out in the bytes compared below.
    EXPECT_EQ(row.dwForwardDest, c.mib.dwForwardDest) << c.what;
    EXPECT_EQ(row.dwForwardNextHop, c.mib.dwForwardNextHop) << c.what;
    EXPECT_EQ(row.dwForwardType, c.mib.dwForwardType) << c.what;
    EXPECT_EQ(row.dwForwardProto, c.mib.dwForwardProto) << c.what;
    EXPECT_EQ(row.dwForwardMetric1, c.mib.dwForwardMetric1) << c.what;
    const MIB_IPFORWARDROW back = MibFromForwardRow(row);
    // Comparing raw memory works because the structure consists of fourteen 32-bit fields with no
    // padding between them.
    EXPECT_EQ(std::memcmp(&back, &c.mib, sizeof back), 0) << c.what;
  }
}

}  // namespace
}  // namespace korvel
