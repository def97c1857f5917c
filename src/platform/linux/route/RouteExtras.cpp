/*
 * Condenses the route attributes that forwarding rows have no column for into one 64-bit number.
 * DigestRouteExtras feeds a running hash in a fixed order, and AddNextHops masks each hop's flags
 * on the way in.
 */
#include "platform/linux/route/RouteExtras.h"

#include <linux/rtnetlink.h>

#include <cstddef>
#include <cstring>

#include "platform/linux/route/NextHopWalk.h"

namespace korvel::linux_platform {

namespace {

class Fnv1a {
 public:
  void Add(const void* data, size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; ++i) {
      hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
    }
    // Set even for zero bytes, so an attribute with an empty payload still counts as present.
    used_ = true;
  }
  template <class Value>
  void AddValue(Value value) {
    Add(&value, sizeof value);
  }
  // 0 is kept for "nothing added", so a hash that happens to come out as 0 is reported as 1.
  uint64_t Value() const { return used_ ? (hash_ == 0 ? 1 : hash_) : 0; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
  bool used_ = false;
};

// A hop's dead, link-down and offload flags report its state, which changes while the route
// stays the same route.
void AddNextHops(const nlattr& multipath, Fnv1a& digest) {
  (void)ForEachNextHop(mnl_attr_get_payload(&multipath), mnl_attr_get_payload_len(&multipath),
                       [&](const NextHopRecord& record) {
                         // Masking works on a copy, leaving the message untouched: flags 0x05
                         // (dead and on-link) are hashed as 0x04.
                         rtnexthop header;
                         std::memcpy(&header, record.header, sizeof header);
                         header.rtnh_flags &= kConfiguredHopFlags;
                         digest.Add(&header, sizeof header);
                         digest.Add(record.bytes + sizeof header, record.length - sizeof header);
                         return kOk;
                       });
}

}  // namespace

uint64_t DigestRouteExtras(const RouteAttributes& attributes, uint32_t routeFlags) {
  Fnv1a digest;
  for (uint16_t type : {RTA_METRICS, RTA_FLOW, RTA_ENCAP_TYPE, RTA_ENCAP, RTA_VIA}) {
    if (const nlattr* attribute = attributes[type]) {
      // Type and length go in before the payload, so bytes cannot shift unnoticed between
      // neighbouring attributes. A 4-byte RTA_FLOW adds 2 + 4 + 4 bytes.
      digest.AddValue(type);
      digest.AddValue(static_cast<uint32_t>(mnl_attr_get_payload_len(attribute)));
      digest.Add(mnl_attr_get_payload(attribute), mnl_attr_get_payload_len(attribute));
    }
  }
  if (const nlattr* multipath = attributes[RTA_MULTIPATH]) {
    digest.AddValue(uint16_t{RTA_MULTIPATH});
    digest.AddValue(static_cast<uint32_t>(routeFlags & kConfiguredHopFlags));
    AddNextHops(*multipath, digest);
  }
  return digest.Value();
}

}  // namespace korvel::linux_platform
