#pragma once

#include <cstddef>

namespace korvel {

// Advice to the system about large heap blocks (a million-row table, the text of its listing).
// Neither changes what the program can observe; where the system has no such advice they do
// nothing.

// Asks for the block to be backed by large pages. A block of many megabytes is then made
// resident a few hundred times faster on first touch than page by page, which on a virtual
// machine is most of what producing such a block costs. Call it before the block is written.
void PreferLargePages(void* block, size_t bytes);

// Hands the whole large pages inside [begin, end) of a block back to the system: the caller has
// read them for the last time, and keeping them would only raise the peak memory of the work that
// reads the block. They read as zeros afterwards; the block stays allocated and is freed as usual.
// Answers where the pages handed back end (begin when there were none), where the next call that
// walks on through the same block starts.
const void* ReleaseReadPages(const void* begin, const void* end);

}  // namespace korvel
