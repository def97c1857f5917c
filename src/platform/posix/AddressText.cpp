/*
 * Reads IPv4 text into network-order addresses, strictly through inet_pton or with the looser
 * classic rules of inet_addr.
 */
#include "platform/AddressText.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>

namespace korvel {

bool ParseDottedIpv4(std::string_view text, uint32_t& address) {
  if (HoldsNul(text)) {
    return false;
  }
  // A string_view need not end in a NUL, hence the copy.
  const std::string terminated(text);
  in_addr parsed{};
  if (inet_pton(AF_INET, terminated.c_str(), &parsed) != 1) {
    return false;
  }
  address = parsed.s_addr;
  return true;
}

uint32_t ClassicIpv4Value(std::string_view text) {
  if (HoldsNul(text)) {
    return INADDR_NONE;
  }
  const std::string terminated(text);
  return inet_addr(terminated.c_str());
}

}  // namespace korvel
