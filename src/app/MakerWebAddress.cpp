#include "app/MakerWebAddress.h"

// Set by the build for this file alone, so that changing the address rebuilds nothing else.
#ifndef KORVEL_MAKER_URL
#error "KORVEL_MAKER_URL is given by the build (a CMake cache variable of the same name)"
#endif

namespace korvel {

std::string_view MakerWebAddress() {
  return KORVEL_MAKER_URL;
}

}  // namespace korvel
