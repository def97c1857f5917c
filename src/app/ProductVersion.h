#pragma once

#include <string>

#include "platform/ProgramImage.h"

namespace korvel {

// "major.minor.third.fourth" in decimal, without leading zeros.
std::string FormatVersionNumbers(const VersionNumbers& version);

// The product version of the running program as the caption shows it, or "Unknown Version" when
// its record cannot be read (or there is no program image to read it from).
std::string GetProductVersion(ProgramImage* image);

}  // namespace korvel
