/*
 * Serve decodes a record, tests it and then makes at most one route change, keeping
 * temporaryRoutes_ in step with what the platform accepted. End works from that record. Once a
 * goodbye is served, every later record is refused.
 */
#include "programs/linux/RouteHelperSession.h"

#include "programs/linux/HelperPolicy.h"
#include "programs/linux/RouteHelperProtocol.h"

namespace korvel::route_helper {

std::optional<Status> RouteHelperSession::Serve(std::span<const uint8_t> record) {
  const std::optional<Request> request = ReadRequest(record);
  if (!request || saidGoodbye_) {
    return kErrorInvalidParameter;
  }
  if (!PolicyAllows(*request)) {
    return kErrorAccessDenied;
  }
  switch (request->kind) {
    case RequestKind::kCreate: {
      // Tested before the platform call, so a refusal leaves no route behind; requests for routes
      // that are not temporary skip the limit.
      if (request->temporary && temporaryRoutes_.routes().size() >= kMostTemporaryRoutes) {
        return kErrorAccessDenied;
      }
      const Status status = platform_.CreateIpForwardEntry(request->row);
      if (status == kStatusOk && request->temporary) {
        // The record takes the row as IdentifyCreatedRoute leaves it, not as requested.
        ForwardRow made = request->row;
        platform_.IdentifyCreatedRoute(&made);
        temporaryRoutes_.Created(made);
      }
      return status;
    }
    case RequestKind::kDelete: {
      const Status status = platform_.DeleteIpForwardEntry(request->row);
      // After a failed delete the route stays recorded, so End still tries it.
      if (status == kStatusOk) {
        temporaryRoutes_.Forgotten(request->row);
      }
      return status;
    }
    case RequestKind::kForget:
      temporaryRoutes_.Forgotten(request->row);
      return kStatusOk;
    case RequestKind::kAdopt:
      if (temporaryRoutes_.routes().size() >= kMostTemporaryRoutes) {
        return kErrorAccessDenied;
      }
      // Nothing is created here: the route is only recorded, and End treats it like one made
      // above.
      temporaryRoutes_.Created(request->row);
      return kStatusOk;
    case RequestKind::kGoodbye:
      saidGoodbye_ = true;
      return std::nullopt;
  }
  return kErrorInvalidParameter;
}

void RouteHelperSession::End() {
  if (!saidGoodbye_) {
    DeleteRecordedRoutes(platform_, temporaryRoutes_);
  }
  temporaryRoutes_ = TemporaryRouteRecord();
}

}  // namespace korvel::route_helper
