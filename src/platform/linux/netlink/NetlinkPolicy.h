#pragma once

#include <libmnl/libmnl.h>
#include <linux/netlink.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/linux/LinuxError.h"
#include "platform/linux/netlink/RecordWalk.h"

namespace korvel::linux_platform {

// How an attribute's payload is read, and so how its size is checked.
enum class AttributeKind : uint8_t {
  kU32,       // exactly 4 bytes
  kIpv4,      // exactly 4 bytes, network byte order
  kStruct,    // at least size bytes (a C struct the kernel may grow)
  kText,      // any length; the text ends at its first NUL or at the end
  kBytes,     // any length, taken as it is
  kNextHops,  // a run of rtnexthop records; at most once per message
};

// What one attribute type of one message type is: its kind, the size that kind checks, and
// whether it is part of what identifies a route when the route is rebuilt from its message.
struct AttributePolicy {
  uint16_t type = 0;
  AttributeKind kind = AttributeKind::kBytes;
  uint16_t size = 0;
  bool identifiesRoute = false;
};

// The policies of one message type, found by attribute type. Types without a policy are walked
// over (their lengths are still checked) and not kept.
template <uint16_t MaxType>
class AttributePolicies {
 public:
  constexpr AttributePolicies(std::initializer_list<AttributePolicy> policies) {
    for (const AttributePolicy& policy : policies) {
      byType_[policy.type] = policy;
      known_[policy.type] = true;
    }
  }

  constexpr const AttributePolicy* Find(uint16_t type) const {
    return type <= MaxType && known_[type] ? &byType_[type] : nullptr;
  }

 private:
  std::array<AttributePolicy, MaxType + 1> byType_{};
  std::array<bool, MaxType + 1> known_{};
};

// A message's attributes by type, as the walk found them (the last one of a type wins); nullptr
// for a type that was absent. Each one present passed its policy's size check.
template <uint16_t MaxType>
class AttributeTable {
 public:
  const nlattr* operator[](uint16_t type) const { return type <= MaxType ? at_[type] : nullptr; }
  void Set(uint16_t type, const nlattr* attribute) { at_[type] = attribute; }
  void Clear() { at_.fill(nullptr); }

 private:
  std::array<const nlattr*, MaxType + 1> at_{};
};

inline uint16_t AttributeType(const nlattr& attribute) {
  return mnl_attr_get_type(&attribute);
}

static_assert(MNL_ALIGNTO == kRecordAlignment && NLA_ALIGNTO == kRecordAlignment);

// Walks the attributes in [data, data + length) with the record walk (ForEachRecord): visit sees
// each attribute whose header and length have been checked.
template <class Visit>
Error ForEachAttribute(const void* data, size_t length, Visit&& visit) {
  return ForEachRecord<nlattr, &nlattr::nla_len>(data, length, std::forward<Visit>(visit));
}

// Does the attribute's payload have the size its policy asks for?
bool FitsPolicy(const nlattr& attribute, const AttributePolicy& policy);

// The one strict attribute walk: fills table from the attributes in [data, data + length),
// checking each against its policy. A length that does not add up, a payload of the wrong size
// or a second run of next hops answers MalformedMessage().
template <uint16_t MaxType>
Error ParseAttributes(const void* data, size_t length, const AttributePolicies<MaxType>& policies,
                      AttributeTable<MaxType>& table) {
  table.Clear();
  return ForEachAttribute(data, length, [&](const nlattr& attribute) {
    uint16_t type = AttributeType(attribute);
    const AttributePolicy* policy = policies.Find(type);
    if (policy == nullptr) {
      return kOk;
    }
    if (!FitsPolicy(attribute, *policy) ||
        (policy->kind == AttributeKind::kNextHops && table[type] != nullptr)) {
      return MalformedMessage();
    }
    table.Set(type, &attribute);
    return kOk;
  });
}

// The attributes that follow a message's fixed header of headerBytes; a payload shorter than
// that header is malformed.
template <uint16_t MaxType>
Error ParseMessageAttributes(const nlmsghdr& message, size_t headerBytes,
                             const AttributePolicies<MaxType>& policies,
                             AttributeTable<MaxType>& table) {
  size_t payload = mnl_nlmsg_get_payload_len(&message);
  size_t offset = MNL_ALIGN(headerBytes);
  if (payload < headerBytes) {
    return MalformedMessage();
  }
  if (payload <= offset) {
    table.Clear();
    return kOk;
  }
  const char* start = static_cast<const char*>(mnl_nlmsg_get_payload(&message)) + offset;
  return ParseAttributes(start, payload - offset, policies, table);
}

// Readers of attributes the walk has checked against their policies.
uint32_t U32Of(const nlattr& attribute);
uint32_t Ipv4Of(const nlattr& attribute);  // network byte order
std::string_view TextOf(const nlattr& attribute);

}  // namespace korvel::linux_platform
