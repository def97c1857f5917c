#include "programs/linux/HelperRoutedIpHelper.h"

namespace korvel::route_helper {

Status HelperRoutedIpHelper::CreateIpForwardEntry(const ForwardRow& row) {
  const bool temporary = handlersNextRoute_ == row;
  handlersNextRoute_.reset();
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

void HelperRoutedIpHelper::NotCreated(const ForwardRow&) {
  handlersNextRoute_.reset();
}

void HelperRoutedIpHelper::Forgotten(const ForwardRow& route) {
  helper_.AskIfRunning(Request{RequestKind::kForget, false, route});
}

}  // namespace korvel::route_helper
