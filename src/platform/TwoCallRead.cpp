/*
 * Runs the sizing call, the allocation and the filling call in one shared template, which the two
 * public readers set up with their record type, too-small code and service.
 */
#include "platform/TwoCallRead.h"

namespace korvel {

namespace {

template <class Record, class Call>
PlatformBuffer ReadByTwoCalls(IpHelper& platform, Status tooSmall, Call call) {
  uint32_t size = 0;
  // Even success counts as failure here, since without the too-small code there is no size to
  // allocate.
  if (call(nullptr, &size) != tooSmall) {
    return PlatformBuffer(platform, nullptr);
  }
  PlatformBuffer buffer(platform, platform.Allocate(size));
  // There is no retry: data that outgrew the buffer in between gives an empty result, and the
  // destructor frees the block.
  if (!buffer || call(buffer.As<Record>(), &size) != kStatusOk) {
    return PlatformBuffer(platform, nullptr);
  }
  return buffer;
}

}  // namespace

PlatformBuffer ReadForwardTable(IpHelper& platform) {
  return ReadByTwoCalls<ForwardTable>(platform, kErrorInsufficientBuffer,
                                      [&](ForwardTable* table, uint32_t* size) {
                                        return platform.GetIpForwardTable(table, size, false);
                                      });
}

PlatformBuffer ReadAdaptersInfo(IpHelper& platform) {
  return ReadByTwoCalls<AdapterInfo>(platform, kErrorBufferOverflow,
                                     [&](AdapterInfo* adapters, uint32_t* size) {
                                       return platform.GetAdaptersInfo(adapters, size);
                                     });
}

}  // namespace korvel
