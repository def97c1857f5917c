#include "adapters/AdapterList.h"

namespace korvel {

// Filled in with the adapter inventory.
int32_t AdapterList::BuildAdapterList() {
  return 0;
}

bool AdapterList::FindAdapterIndexByGateway(const std::string&, uint32_t&) {
  return false;
}

}  // namespace korvel
