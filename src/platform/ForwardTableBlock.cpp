#include "platform/ForwardTableBlock.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

#include "platform/MemoryAdvice.h"

namespace korvel {

ForwardTableBlock::ForwardTableBlock(ForwardTableBlock&& other) noexcept
    : table_(std::exchange(other.table_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}

ForwardTableBlock& ForwardTableBlock::operator=(ForwardTableBlock&& other) noexcept {
  if (this != &other) {
    std::free(table_);
    table_ = std::exchange(other.table_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

ForwardTableBlock::~ForwardTableBlock() {
  std::free(table_);
}

void ForwardTableBlock::Reserve(size_t rows) {
  if (table_ == nullptr || rows > capacity_) {
    Grow(rows);
  }
}

void ForwardTableBlock::Append(const ForwardRow& row) {
  if (table_ == nullptr || size() == capacity_) {
    // Doubling: a first dump of an unknown million-row table copies each row twice at most,
    // where small steps copied it dozens of times through fresh pages.
    Grow(capacity_ * 2 + 64);
  }
  table_->Rows()[table_->dwNumEntries++] = row;
}

void ForwardTableBlock::Clear() {
  if (table_ != nullptr) {
    table_->dwNumEntries = 0;
  }
}

ForwardTable* ForwardTableBlock::Release() {
  capacity_ = 0;
  return std::exchange(table_, nullptr);
}

// The row count is 32 bits wide, as in the platform's record; a table that would outgrow it (or
// the address space) fails as an allocation does.
void ForwardTableBlock::Grow(size_t rows) {
  if (rows > std::numeric_limits<uint32_t>::max()) {
    throw std::bad_alloc();
  }
  size_t bytes = ForwardTableBytes(rows);
  void* grown = std::realloc(table_, bytes);
  if (grown == nullptr) {
    throw std::bad_alloc();
  }
  PreferLargePages(grown, bytes);
  bool fresh = table_ == nullptr;
  table_ = static_cast<ForwardTable*>(grown);
  if (fresh) {
    new (table_) ForwardTable();
  }
  capacity_ = rows;
}

}  // namespace korvel
