#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/IpHelper.h"
#include "platform/TwoCallRead.h"
#include "platform/linux/route/LinuxRouteKey.h"
#include "support/IpRouteRows.h"

namespace korvel::test {

// The forwarding table through the two-call protocol, as the domain reads it.
inline std::vector<ForwardRow> ReadRows(IpHelper& platform) {
  PlatformBuffer buffer = ReadForwardTable(platform);
  if (!buffer) {
    ADD_FAILURE() << "the forwarding table could not be read";
    return {};
  }
  const ForwardTable* table = buffer.As<ForwardTable>();
  return std::vector<ForwardRow>(table->Rows(), table->Rows() + table->dwNumEntries);
}

// A row in the witness's terms.
inline WitnessRow AsWitness(const ForwardRow& row) {
  WitnessRow witness;
  witness.destination = row.dwForwardDest;
  witness.mask = row.dwForwardMask;
  witness.gateway = row.dwForwardNextHop;
  witness.ifIndex = row.dwForwardIfIndex;
  witness.metric = row.dwForwardMetric1;
  witness.type = row.dwForwardType;
  witness.protocol = row.dwForwardProto;
  witness.table = linux_platform::DecodeRouteKey(row.key).table;
  return witness;
}

inline std::vector<WitnessRow> AsWitness(const std::vector<ForwardRow>& rows) {
  std::vector<WitnessRow> witness;
  for (const ForwardRow& row : rows) {
    witness.push_back(AsWitness(row));
  }
  return witness;
}

// Rows in a fixed order, for comparing tables whose order may differ.
inline std::vector<WitnessRow> Sorted(std::vector<WitnessRow> rows) {
  auto key = [](const WitnessRow& r) {
    return std::tie(r.table, r.destination, r.mask, r.metric, r.gateway, r.ifIndex, r.type,
                    r.protocol);
  };
  std::sort(rows.begin(), rows.end(),
            [&](const WitnessRow& a, const WitnessRow& b) { return key(a) < key(b); });
  return rows;
}

// rows and one more.
inline std::vector<WitnessRow> With(std::vector<WitnessRow> rows, const WitnessRow& added) {
  rows.push_back(added);
  return rows;
}

// rows less one occurrence of gone.
inline std::vector<WitnessRow> Without(std::vector<WitnessRow> rows, const WitnessRow& gone) {
  auto found = std::find(rows.begin(), rows.end(), gone);
  if (found == rows.end()) {
    ADD_FAILURE() << "no row " << gone;
  } else {
    rows.erase(found);
  }
  return rows;
}

}  // namespace korvel::test
