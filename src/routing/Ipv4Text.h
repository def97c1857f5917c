#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// Appends an address held in network byte order as a.b.c.d, lowest-addressed byte first.
void AppendDotted(std::string& text, uint32_t address);

}  // namespace korvel
