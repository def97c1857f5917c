#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory/InMemoryIpHelper.h"
#include "support/DialogHarness.h"
#include "support/Ipv4.h"

namespace korvel {

using test::Ipv4;

// An adapter as the query lists it: addresses as (address, mask) texts.
inline AdapterRecord MakeAdapter(uint32_t index, std::string description,
                                 std::vector<std::pair<std::string, std::string>> addresses,
                                 std::string gateway) {
  AdapterRecord adapter;
  adapter.name = "if" + std::to_string(index);
  adapter.description = std::move(description);
  adapter.index = index;
  adapter.type = 6;
  adapter.hardwareAddress = {0x02, 0x00, 0x00, 0x00, 0x00, static_cast<uint8_t>(index)};
  adapter.addresses = std::move(addresses);
  adapter.gateway = std::move(gateway);
  return adapter;
}

// Every field of two rows, the key the platform keeps with them included.
inline bool AllFieldsEqual(const ForwardRow& a, const ForwardRow& b) {
  return a == b;
}

// The in-memory platform, also keeping the rows handed to the delete service as they were
// passed, and counting what its heap hands out and takes back.
struct RecordingIpHelper : InMemoryIpHelper {
  std::vector<ForwardRow> deleteRequests;
  std::vector<ForwardRow> createRequests;
  int allocations = 0;
  int frees = 0;

  Status CreateIpForwardEntry(const ForwardRow& row) override {
    createRequests.push_back(row);
    return InMemoryIpHelper::CreateIpForwardEntry(row);
  }
  Status DeleteIpForwardEntry(const ForwardRow& row) override {
    deleteRequests.push_back(row);
    return InMemoryIpHelper::DeleteIpForwardEntry(row);
  }
  void* Allocate(size_t bytes) override {
    void* block = InMemoryIpHelper::Allocate(bytes);
    if (block != nullptr) {
      ++allocations;
    }
    return block;
  }
  void Free(void* block) override {
    if (block != nullptr) {
      ++frees;
    }
    InMemoryIpHelper::Free(block);
  }
};

// The main dialog over the recording in-memory platform.
using DialogHarness = BasicDialogHarness<RecordingIpHelper>;

}  // namespace korvel
