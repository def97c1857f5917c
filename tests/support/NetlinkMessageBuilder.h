#pragma once

#include <libmnl/libmnl.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstdint>
#include <vector>

#include "support/Ipv4.h"

namespace korvel::test {

// Hand-made netlink datagrams for the parsing tests: messages are appended one after another in
// one aligned buffer, and a test may then break any byte of them.
class DatagramBuilder {
 public:
  static constexpr uint32_t kSequence = 77;
  static constexpr uint32_t kPort = 4242;

  DatagramBuilder() : words_(8192, 0) {}

  uint32_t sequence = kSequence;  // what the messages begun from now on carry

  // Starts a message of the given type; its fixed header follows, zeroed.
  template <class Header>
  Header* Begin(uint16_t type, uint16_t flags = NLM_F_MULTI) {
    current_ = mnl_nlmsg_put_header(Bytes() + length_);
    current_->nlmsg_type = type;
    current_->nlmsg_flags = flags;
    current_->nlmsg_seq = sequence;
    current_->nlmsg_pid = kPort;
    return static_cast<Header*>(mnl_nlmsg_put_extra_header(current_, sizeof(Header)));
  }

  nlmsghdr* BeginBare(uint16_t type, uint16_t flags = NLM_F_MULTI) {
    current_ = mnl_nlmsg_put_header(Bytes() + length_);
    current_->nlmsg_type = type;
    current_->nlmsg_flags = flags;
    current_->nlmsg_seq = sequence;
    current_->nlmsg_pid = kPort;
    return current_;
  }

  // Starts an RTM_NEWROUTE message whose header says only that it is IPv4.
  rtmsg* BeginRoute(uint16_t flags = NLM_F_MULTI) {
    rtmsg* header = Begin<rtmsg>(RTM_NEWROUTE, flags);
    header->rtm_family = AF_INET;
    return header;
  }

  // Whole control and data messages.
  void PutRoute(uint16_t flags = NLM_F_MULTI) {
    BeginRoute(flags);
    End();
  }
  void PutDone(int code = 0, uint16_t flags = NLM_F_MULTI) {
    nlmsghdr* message = BeginBare(NLMSG_DONE, flags);
    *static_cast<int*>(mnl_nlmsg_put_extra_header(message, sizeof(int))) = code;
    End();
  }
  void PutError(int error) {
    nlmsghdr* message = BeginBare(NLMSG_ERROR, 0);
    static_cast<nlmsgerr*>(mnl_nlmsg_put_extra_header(message, sizeof(nlmsgerr)))->error = error;
    End();
  }

  void PutU32(uint16_t type, uint32_t value) { mnl_attr_put_u32(current_, type, value); }
  void PutBytes(uint16_t type, const void* data, size_t length) {
    mnl_attr_put(current_, type, length, data);
  }
  void PutText(uint16_t type, const char* text) { mnl_attr_put_strz(current_, type, text); }

  // RTA_MULTIPATH with one rtnexthop per (gateway, ifindex, weight) entry.
  struct Hop {
    uint32_t gateway;  // network byte order; 0: no RTA_GATEWAY
    int ifIndex;
    uint8_t weight;
  };
  void PutMultipath(const std::vector<Hop>& hops) {
    std::vector<uint32_t> payload;
    for (const Hop& hop : hops) {
      size_t start = payload.size();
      payload.resize(start + 2, 0);
      auto* record = reinterpret_cast<rtnexthop*>(payload.data() + start);
      record->rtnh_len = sizeof(rtnexthop);
      record->rtnh_hops = hop.weight;
      record->rtnh_ifindex = hop.ifIndex;
      if (hop.gateway != 0) {
        payload.push_back(0);
        payload.push_back(hop.gateway);
        auto* attribute = reinterpret_cast<nlattr*>(payload.data() + start + 2);
        attribute->nla_len = sizeof(nlattr) + sizeof(uint32_t);
        attribute->nla_type = RTA_GATEWAY;
        record = reinterpret_cast<rtnexthop*>(payload.data() + start);
        record->rtnh_len += attribute->nla_len;
      }
    }
    PutBytes(RTA_MULTIPATH, payload.data(), payload.size() * sizeof(uint32_t));
  }

  // Closes the current message: the next one starts behind it.
  nlmsghdr* End() {
    length_ += MNL_ALIGN(current_->nlmsg_len);
    return current_;
  }

  nlmsghdr* Current() { return current_; }
  char* Bytes() { return reinterpret_cast<char*>(words_.data()); }
  const void* Data() const { return words_.data(); }
  size_t Length() const { return length_; }
  void SetLength(size_t length) { length_ = length; }

  // A finished message on its own, for parsers of one message.
  const nlmsghdr& First() const { return *reinterpret_cast<const nlmsghdr*>(words_.data()); }

 private:
  std::vector<uint32_t> words_;
  size_t length_ = 0;
  nlmsghdr* current_ = nullptr;
};

}  // namespace korvel::test
