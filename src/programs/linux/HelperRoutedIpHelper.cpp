#include "programs/linux/HelperRoutedIpHelper.h"

namespace korvel::route_helper {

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
}

void HelperRoutedIpHelper::Created(const ForwardRow&) {
  handlersNextRoute_.reset();
}

void HelperRoutedIpHelper::Forgotten(const ForwardRow& route) {
  // Announced but never made: the helper recorded nothing of it.
  if (handlersNextRoute_ == route) {
    handlersNextRoute_.reset();
    return;
  }
  helper_.AskIfRunning(Request{RequestKind::kForget, false, route});
}

}  // namespace korvel::route_helper
