#pragma once

#include <cstddef>

namespace korvel {

// Asks the system to back a large heap block with large pages where it offers them. A block of
// many megabytes (a million-row table, the text of its listing) is then made resident a few
// hundred times faster on first touch than page by page, which on a virtual machine is most of
// what producing such a block costs. Call it before the block is written; it changes nothing the
// block holds, and a refusal or a block too small to gain is silently fine.
void PreferLargePages(void* block, size_t bytes);

}  // namespace korvel
