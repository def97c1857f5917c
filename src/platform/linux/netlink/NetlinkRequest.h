#pragma once

#include <libmnl/libmnl.h>
#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel::linux_platform {

// One request message under construction, in its own aligned buffer. Every put is bounds-checked;
// a message that outgrows the buffer is marked and refused by Complete(), so that a truncated
// request can never reach the kernel.
class NetlinkRequest {
 public:
  static constexpr size_t kDefaultCapacity = 1024;

  NetlinkRequest(uint16_t type, uint16_t flags, size_t capacity = kDefaultCapacity);
  NetlinkRequest(const NetlinkRequest&) = delete;
  NetlinkRequest& operator=(const NetlinkRequest&) = delete;
  NetlinkRequest(NetlinkRequest&&) = default;  // the buffer moves along, message_ stays valid
  NetlinkRequest& operator=(NetlinkRequest&&) = default;

  // The fixed header that follows the netlink header (rtmsg, ifinfomsg, ...), zeroed.
  template <class Header>
  Header* PutHeader() {
    if (!Fits(MNL_ALIGN(sizeof(Header)))) {
      return &scratch_.As<Header>();
    }
    return static_cast<Header*>(mnl_nlmsg_put_extra_header(message_, sizeof(Header)));
  }

  void PutU32(uint16_t type, uint32_t value);
  void PutBytes(uint16_t type, const void* data, size_t length);

  // The message, when every put fitted; nullptr otherwise.
  nlmsghdr* Complete() { return overflowed_ ? nullptr : message_; }

 private:
  bool Fits(size_t bytes);

  // Where a header that did not fit is written, so callers never see a null header.
  struct Scratch {
    alignas(8) unsigned char bytes[64] = {};
    template <class T>
    T& As() {
      static_assert(sizeof(T) <= sizeof(bytes));
      return *reinterpret_cast<T*>(bytes);
    }
  };

  std::vector<uint32_t> storage_;
  nlmsghdr* message_;
  bool overflowed_ = false;
  Scratch scratch_;
};

}  // namespace korvel::linux_platform
