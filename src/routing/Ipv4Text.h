#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// Appends an address held in network byte order as a.b.c.d, lowest-addressed byte first.
void AppendDotted(std::string& text, uint32_t address);

// Appends a 32-bit field as a signed decimal, so 4294967295 reads -1.
void AppendSigned(std::string& text, uint32_t value);

}  // namespace korvel
