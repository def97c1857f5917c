#include "adapters/LinkSpeedProbe.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace korvel {

namespace {

// Only the 26 unaccented Latin letters fold; in UTF-8 no byte of a multi-byte character is one
// of them, so folding bytes folds exactly those letters.
char FoldAsciiLetter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NamesInterface(std::string_view description, std::string_view name) {
  return std::ranges::equal(description, name, {}, FoldAsciiLetter, FoldAsciiLetter);
}

}  // namespace

void ProbeLinkSpeeds(IpHelper& platform, std::span<TAdapterData_Tag> records) {
  platform.EnumerateLinkSpeeds([records](const LinkSpeedInstance& instance) {
    // A name that is not text matches an empty description; a bandwidth that is not a 32-bit
    // integer counts as 0.
    const std::string name = instance.name.value_or(std::string());
    const int32_t speed = instance.currentBandwidth.value_or(0);
    auto named = [&](const TAdapterData_Tag& record) {
      return NamesInterface(record.description, name);
    };
    auto found = std::ranges::find_if(records, named);
    if (found != records.end()) {
      found->linkSpeed = speed;
    }
  });
}

}  // namespace korvel
