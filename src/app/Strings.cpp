/*
 * Keeps the program's texts as literals, so a returned view stays valid throughout the run.
 */
#include "app/Strings.h"

namespace korvel {

std::string_view LoadStringResource(int id) {
  switch (id) {
    case kIdsAboutBox:
      return "&About Korvel...";
    case kIdsSocketsInitFailed:
      return "Windows sockets initialization failed.";
    default:
      return {};
  }
}

}  // namespace korvel
