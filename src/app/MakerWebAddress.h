#pragma once

#include <string_view>

namespace korvel {

// The maker's web address shown in the dialog's caption: a build setting (KORVEL_MAKER_URL).
std::string_view MakerWebAddress();

}  // namespace korvel
