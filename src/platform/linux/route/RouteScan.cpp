/*
 * Finds the kernel route behind a forwarding row by walking a dump of its table, and deletes that
 * route only if the delete cannot hit another one first. A Scanner per row receives each dumped
 * route through Visit, starts over through Restart, and hands out its RouteScan in Finish.
 * DeleteScannedRoute then works from that scan alone, without a new dump. ConfirmScannedRoute is a
 * separate question to the kernel that the delete does not ask by itself.
 */
#include "platform/linux/route/RouteScan.h"

#include <linux/rtnetlink.h>

#include <algorithm>
#include <cstring>

#include "platform/linux/route/LinuxRouteKey.h"
#include "platform/linux/route/RouteDump.h"
#include "platform/linux/route/RouteRebuild.h"
#include "platform/linux/route/RouteRowMapping.h"

namespace korvel::linux_platform {

namespace {

// A route the dump showed before the target, with the same destination and prefix length.
struct Candidate {
  uint8_t tos = 0;
  uint32_t priority = 0;
  RouteMatch match;
};

// What a row that the domain built itself shows: a single next hop in the main table.
bool ShowsRow(const RouteFacts& facts, const ForwardRow& row) {
  // The size test must stay ahead of the hops[0] reads, which need a hop to exist.
  return !facts.multipath && facts.nexthopId == 0 && facts.hops.size() == 1 &&
         facts.priority == row.dwForwardMetric1 && facts.hops[0].gateway == row.dwForwardNextHop &&
         facts.hops[0].ifIndex == row.dwForwardIfIndex;
}

// Follows one row through a dump. Until the target turns up, routes to the same prefix are
// collected as candidates; after that, later ones only set flags on the found scan. It keeps a
// reference to the row, so the row must outlive it.
class Scanner {
 public:
  explicit Scanner(const ForwardRow& row) : row_(row), key_(DecodeRouteKey(row.key)) {
    builtRow_ = key_.table == RT_TABLE_UNSPEC;
    table_ = builtRow_ ? RT_TABLE_MAIN : key_.table;
    // A built row has only its mask to go by, and a mask with holes leaves this empty.
    prefixLength_ = builtRow_ ? PrefixLengthFromMask(row.dwForwardMask) : key_.prefixLength;
  }

  uint32_t table() const { return table_; }
  // Must be checked before the first Visit, which dereferences the prefix length without a test.
  bool Usable() const { return prefixLength_.has_value() && *prefixLength_ <= 32; }

  Error Visit(const RouteFacts& facts, const nlmsghdr& message) {
    if (facts.destination != row_.dwForwardDest || facts.prefixLength != *prefixLength_) {
      return kOk;
    }
    if (found_) {
      // A later route that also fits the row does not replace the target: the first one stays and
      // is marked as having a twin.
      found_->twin = found_->twin || Holds(facts);
      found_->equalBehind = found_->equalBehind || (facts.tos == found_->facts.tos &&
                                                    facts.priority == found_->facts.priority);
      return kOk;
    }
    if (Holds(facts)) {
      return Take(facts, message);
    }
    // The target's tos and priority are not known yet, so every earlier route to the prefix is
    // kept and Finish does the filtering.
    Candidate candidate{facts.tos, facts.priority, {}};
    if (Error error = ReadRouteMatch(message, candidate.match); error != kOk) {
      return error;
    }
    candidates_.push_back(std::move(candidate));
    return kOk;
  }

  // Drops what an abandoned dump gave; otherwise its target would meet itself in the next dump and
  // count as its own twin.
  void Restart() {
    found_.reset();
    candidates_.clear();
  }

  std::optional<RouteScan> Finish() {
    if (found_) {
      for (Candidate& candidate : candidates_) {
        // A delete compares tos exactly, so a candidate with another tos cannot be hit by it and
        // is dropped.
        if (candidate.tos == found_->facts.tos) {
          found_->equalAhead = found_->equalAhead || candidate.priority == found_->facts.priority;
          found_->ahead.push_back(std::move(candidate.match));
        }
      }
    }
    // Moves the result out, so Finish is good for one call per dump.
    return std::move(found_);
  }

 private:
  bool Holds(const RouteFacts& facts) const {
    return builtRow_ ? ShowsRow(facts, row_) : RouteHoldsRowHop(facts, row_);
  }

  Error Take(const RouteFacts& facts, const nlmsghdr& message) {
    RouteScan scan;
    if (Error error = ReadRouteMatch(message, scan.target); error != kOk) {
      return error;
    }
    scan.facts = facts;
    scan.facts.hops = {};
    // Looks in the visited facts, because the copy in the scan has just lost its hops.
    scan.hopIndex = builtRow_ ? 0 : RowHopIndex(facts, row_).value_or(0);
    // Rounds up to whole words: a 61-byte message takes 16 words, 64 bytes. Word storage also
    // gives the alignment that Message() needs for its cast.
    scan.message.resize((message.nlmsg_len + sizeof(uint32_t) - 1) / sizeof(uint32_t));
    std::memcpy(scan.message.data(), &message, message.nlmsg_len);
    found_ = std::move(scan);
    return kOk;
  }

  const ForwardRow& row_;
  LinuxRouteKey key_;
  bool builtRow_ = false;
  uint32_t table_ = 0;
  std::optional<uint8_t> prefixLength_;
  std::optional<RouteScan> found_;
  std::vector<Candidate> candidates_;
};

}  // namespace

Error ScanForRow(NetlinkConnection& connection, const ForwardRow& row,
                 std::optional<RouteScan>& scan) {
  scan.reset();
  Scanner scanner(row);
  if (!scanner.Usable()) {
    return EINVAL;
  }
  Error error = VisitIpv4Routes(
      connection, scanner.table(),
      [&](const RouteFacts& facts, const nlmsghdr& message) {
        return scanner.Visit(facts, message);
      },
      [&] { scanner.Restart(); });
  if (error == kOk) {
    scan = scanner.Finish();
  }
  return error;
}

Error ScanForRows(NetlinkConnection& connection, uint32_t table, std::span<const ForwardRow> rows,
                  std::vector<std::optional<RouteScan>>& scans) {
  scans.clear();
  std::vector<Scanner> scanners(rows.begin(), rows.end());
  // Every row is checked before the dump starts, so one unfit row fails the whole batch and scans
  // stays empty.
  for (const Scanner& scanner : scanners) {
    if (!scanner.Usable() || scanner.table() != table) {
      return EINVAL;
    }
  }
  Error error = VisitIpv4Routes(
      connection, table,
      [&](const RouteFacts& facts, const nlmsghdr& message) {
        for (Scanner& scanner : scanners) {
          // The first scanner to fail ends the visit for all rows, and no scans are handed out.
          if (Error failed = scanner.Visit(facts, message); failed != kOk) {
            return failed;
          }
        }
        return kOk;
      },
      [&] {
        for (Scanner& scanner : scanners) {
          scanner.Restart();
        }
      });
  if (error == kOk) {
    for (Scanner& scanner : scanners) {
      scans.push_back(scanner.Finish());
    }
  }
  return error;
}

Error ConfirmScannedRoute(NetlinkConnection& connection, const RouteScan& scan) {
  std::optional<NetlinkRequest> probe;
  if (Error error = BuildExistenceProbe(scan.Message(), probe); error != kOk) {
    return error;
  }
  switch (connection.Command(*probe)) {
    case EEXIST:
      return kOk;
    case ENOENT:
    case kOk:  // never the answer without NLM_F_CREATE
      return ENOTUNIQ;
    default:
      return kOk;
  }
}

bool HitsARouteAhead(const RouteScan& scan, const RouteMatch& request) {
  return std::any_of(scan.ahead.begin(), scan.ahead.end(),
                     [&](const RouteMatch& route) { return KernelWouldDelete(request, route); });
}

Error DeleteScannedRoute(NetlinkConnection& connection, const RouteScan& scan) {
  // Twins agree in all the row can tell, so no request built from it could choose between them.
  if (scan.twin) {
    return ENOTUNIQ;
  }
  // The request tested against the routes ahead is the very one sent below; building a second one
  // would make the test worthless.
  const RouteMatch request = NameForDelete(scan.target);
  if (HitsARouteAhead(scan, request)) {
    return ENOTUNIQ;
  }
  std::optional<NetlinkRequest> message;
  if (Error error = BuildExactDeleteRequest(scan.facts, request, message); error != kOk) {
    return error;
  }
  return connection.Command(*message);
}

}  // namespace korvel::linux_platform
