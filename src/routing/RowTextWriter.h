#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ForwardRow.h"

namespace korvel {

// The listing's text of a forwarding row, written straight into the caller's storage with table
// lookups and std::to_chars: a full Internet table is a million rows, and general-purpose
// formatting of each piece into a string of its own costs more than reading the table.

std::string_view ForwardTypeText(uint32_t type);
std::string_view ForwardProtoText(uint32_t proto);

// The most bytes WriteRowText and WriteRowLine can write, whatever the row holds.
extern const size_t kMaxRowTextBytes;
extern const size_t kMaxRowLineBytes;

// "Dest:a.b.c.d Mask:a.b.c.d Gate:a.b.c.d Adapt:%d Type:%s(%d) Proto:%s(%d) Metric:%d ", the
// numbers of the last four pieces as signed 32-bit decimals. Answers the end of what it wrote.
char* WriteRowText(char* at, const ForwardRow& row);

// "Row[index]" followed by the row text.
char* WriteRowLine(char* at, uint32_t index, const ForwardRow& row);

}  // namespace korvel
