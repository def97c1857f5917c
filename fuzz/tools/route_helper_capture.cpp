// Records the request records a dialog really sends to the route helper, as seeds for
// route_helper_request_fuzzer. Run inside a throwaway network namespace (scripts/fuzz-corpus.sh)
// that has a link "wired" with the gateway 192.168.10.1, a blackhole 10.7.0.0/16, a multipath
// route 10.9.0.0/16 and a route through a nexthop object 10.11.0.0/16. It starts the helper, as
// root without pkexec, behind a tee that copies its input, and makes the changes the dialog makes:
// the route handler's route (temporary) and an "Add Route" route, their deletes, a "Remove" of
// each other kind of route, a forgotten route, and the goodbye. Writes OUT/session.bin (the whole
// stream) and OUT/request-N.bin (each record).
//
//   route_helper_capture OUT HELPER
#include <net/if.h>
#include <poll.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "programs/linux/HelperRoutedIpHelper.h"
#include "routing/RoutePrimitives.h"

using namespace korvel;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT HELPER\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const std::string stream = out + "/session.bin";
  {
    route_helper::RouteHelperChild helper(
        {"/bin/sh", "-c", "tee \"$0\" | exec \"$1\"", stream, argv[2]});
    route_helper::HelperRoutedIpHelper platform(helper);
    // Starting returns at once; the helper is running once its first answer has been read.
    pollfd ready = {-1, POLLIN, 0};
    if (platform.SocketStartup() != kStatusOk || !helper.Begin() ||
        (ready.fd = helper.answerFd()) < 0 || poll(&ready, 1, 10000) <= 0) {
      return 1;
    }
    helper.Settle();
    if (!helper.running()) {
      return 1;
    }
    const uint32_t wired = if_nametoindex("wired");
    const uint32_t classA = ParseIPv4("255.0.0.0");
    const uint32_t gateway = ParseIPv4("192.168.10.1");
    // The route handler's route, announced just before it is created, as the handler does.
    ForwardRow created;
    bool made = AddRoute(platform, ParseIPv4("12.0.0.0"), classA, gateway, wired, 32, &created,
                         [&](const ForwardRow& intended) { platform.Creating(intended); });
    platform.Created(created);
    made = made && AddRoute(platform, ParseIPv4("13.0.0.0"), classA, gateway, wired, 100);
    made = made && DeleteCreatedRoute(platform, created);
    platform.Forgotten(created);
    for (const char* destination : {"13.0.0.0", "10.7.0.0", "10.9.0.0", "10.11.0.0"}) {
      made = DeleteRoute(platform, ParseIPv4(destination)) && made;
    }
    if (!made) {
      std::fprintf(stderr, "%s: a change failed\n", argv[0]);
      return 1;
    }
  }
  std::ifstream in(stream, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  for (size_t at = 0, n = 0; at + route_helper::kRequestBytes <= bytes.size();
       at += route_helper::kRequestBytes, ++n) {
    std::ofstream(out + "/request-" + std::to_string(n) + ".bin", std::ios::binary)
        .write(bytes.data() + at, route_helper::kRequestBytes);
  }
  return 0;
}
