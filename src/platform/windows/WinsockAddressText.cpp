#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

#include "platform/AddressText.h"
#include "platform/windows/WideText.h"

namespace korvel {

namespace {

// Windows Sockets must be started before its readers answer. Start-up is counted, so this only
// adds a count while the program's own start-up holds one, and makes the readers work in a
// process (a test) that never started the sockets itself.
class WinsockScope {
 public:
  WinsockScope() { started_ = WSAStartup(MAKEWORD(2, 2), &data_) == 0; }
  ~WinsockScope() {
    if (started_) {
      WSACleanup();
    }
  }
  WinsockScope(const WinsockScope&) = delete;
  WinsockScope& operator=(const WinsockScope&) = delete;

 private:
  WSADATA data_{};
  bool started_ = false;
};

}  // namespace

// The platform's own socket-address parser, with its own leniency: whatever it accepts is an
// address.
bool ParseDottedIpv4(std::string_view text, uint32_t& address) {
  if (HoldsNul(text)) {
    return false;
  }
  WinsockScope winsock;
  std::wstring wide = WidenUtf8(text);
  sockaddr_in socketAddress{};
  INT length = sizeof socketAddress;
  if (WSAStringToAddressW(wide.data(), AF_INET, nullptr,
                          reinterpret_cast<sockaddr*>(&socketAddress), &length) != 0) {
    return false;
  }
  address = socketAddress.sin_addr.s_addr;
  return true;
}

uint32_t ClassicIpv4Value(std::string_view text) {
  if (HoldsNul(text)) {
    return INADDR_NONE;
  }
  WinsockScope winsock;
  const std::string terminated(text);
  return inet_addr(terminated.c_str());
}

}  // namespace korvel
