// One received datagram through the Linux layer's byte entry point: the reply walk, the route,
// link and address parsers, the row mapping and the multipath rebuild; then the adapter records
// put together from whatever links, addresses and default routes it held.
#include <cstddef>
#include <cstdint>

#include "platform/linux/link/AdapterQuery.h"
#include "support/KernelDatagram.h"

using namespace korvel;
using namespace korvel::linux_platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KernelDatagramContents contents;
  ReadKernelDatagram(data, size, &contents);
  FirstGateways gateways;
  for (const ForwardRow& row : contents.rows) {
    if (row.dwForwardDest == 0 && row.dwForwardMask == 0) {
      gateways.emplace(row.dwForwardIfIndex, row.dwForwardNextHop);
    }
  }
  AssembleAdapters(contents.links, contents.addresses, gateways, [](const LinkFacts& link) {
    return link.index % 2 == 0;  // both kinds of Ethernet link, without asking sysfs
  });
  return 0;
}
