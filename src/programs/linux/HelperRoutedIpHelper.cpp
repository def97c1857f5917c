#include "programs/linux/HelperRoutedIpHelper.h"

#include <vector>

#include "platform/TwoCallRead.h"

namespace korvel::route_helper {

namespace {

bool Lists(IpHelper& platform, const PlatformBuffer& buffer, const ForwardRow& route) {
  const ForwardTable* table = buffer.As<ForwardTable>();
  const ForwardRow* rows = table->Rows();
  for (uint32_t i = 0; i < table->dwNumEntries; ++i) {
    if (platform.IsSameRoute(route, rows[i])) {
      return true;
    }
  }
  return false;
}

}  // namespace

Status HelperRoutedIpHelper::CreateIpForwardEntry(const ForwardRow& row) {
  // The handler announces its route as the table will list it, identity included.
  ForwardRow identified = row;
  IdentifyCreatedRoute(&identified);
  const bool temporary = handlersNextRoute_ == identified;
  return helper_.Ask(Request{RequestKind::kCreate, temporary, row});
}

Status HelperRoutedIpHelper::DeleteIpForwardEntry(const ForwardRow& row) {
  return helper_.Ask(Request{RequestKind::kDelete, false, row});
}

void HelperRoutedIpHelper::Creating(const ForwardRow& row) {
  handlersNextRoute_ = row;
  made_.Creating(row);
}

void HelperRoutedIpHelper::Created(const ForwardRow& route) {
  handlersNextRoute_.reset();
  made_.Created(route);
}

void HelperRoutedIpHelper::Forgotten(const ForwardRow& route) {
  made_.Forgotten(route);
  // Announced but never made: the helper recorded nothing of it.
  if (handlersNextRoute_ == route) {
    handlersNextRoute_.reset();
    return;
  }
  helper_.Ask(Request{RequestKind::kForget, false, route});
}

// A route gone or replaced since is no longer the handler's to delete, and the helper deletes
// only what the table lists exactly as made; those are left out.
bool HelperRoutedIpHelper::HandOver() {
  if (made_.routes().empty()) {
    return true;
  }
  const PlatformBuffer buffer = ReadForwardTable(*this);
  if (!buffer) {
    return true;
  }
  for (const ForwardRow& route : made_.routes()) {
    if (Lists(*this, buffer, route) &&
        helper_.Ask(Request{RequestKind::kAdopt, false, route}) != kStatusOk &&
        !helper_.running()) {
      return false;
    }
  }
  return true;
}

}  // namespace korvel::route_helper
