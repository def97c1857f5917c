#pragma once

#include <cstdint>

namespace korvel {

// The adapter query's answer, laid out in one caller-owned buffer: a chain of adapters, each with
// a chain of address entries. Every pointer points into the same buffer, and every text is
// NUL-terminated UTF-8 (addresses are plain ASCII dotted text).
struct IpAddrString {
  const IpAddrString* Next = nullptr;
  const char* IpAddress = "";
  const char* IpMask = "";
};

constexpr uint32_t kMaxAdapterAddressLength = 8;

struct AdapterInfo {
  const AdapterInfo* Next = nullptr;
  const char* AdapterName = "";
  const char* Description = "";
  uint32_t AddressLength = 0;
  uint8_t Address[kMaxAdapterAddressLength] = {};
  uint32_t Index = 0;
  uint32_t Type = 0;
  uint32_t DhcpEnabled = 0;
  IpAddrString IpAddressList;  // head of the address chain
  IpAddrString GatewayList;    // head of the gateway chain; empty text when there is none
};

}  // namespace korvel
