#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/ForwardRow.h"

namespace korvel {

// A forwarding table filled row by row in one block of the C heap, laid out as the caller's
// buffer of the two-call protocol (a row count, then the rows). A platform parses a dump straight
// into it and, when the caller then asks for a buffer of exactly its size, hands the block itself
// over instead of copying a million rows into a fresh one.
class ForwardTableBlock {
 public:
  ForwardTableBlock() = default;
  ForwardTableBlock(const ForwardTableBlock&) = delete;
  ForwardTableBlock& operator=(const ForwardTableBlock&) = delete;
  ForwardTableBlock(ForwardTableBlock&& other) noexcept;
  ForwardTableBlock& operator=(ForwardTableBlock&& other) noexcept;
  ~ForwardTableBlock();

  // Room for rows in all, taken at once so that a dump of a known-size table never moves.
  void Reserve(size_t rows);
  void Append(const ForwardRow& row);
  void Clear();

  uint32_t size() const { return table_ == nullptr ? 0 : table_->dwNumEntries; }
  bool empty() const { return size() == 0; }
  bool HasBlock() const { return table_ != nullptr; }
  const ForwardRow* Rows() const { return table_->Rows(); }
  std::span<const ForwardRow> RowSpan() const {
    return table_ == nullptr ? std::span<const ForwardRow>() : std::span(Rows(), size());
  }
  // What a buffer for these rows must hold: ForwardTableBytes(size()).
  uint64_t TableBytes() const { return ForwardTableBytes(size()); }

  // Gives the block away, to be freed with std::free; the object is then empty.
  ForwardTable* Release();

 private:
  void Grow(size_t rows);

  ForwardTable* table_ = nullptr;
  size_t capacity_ = 0;
};

}  // namespace korvel
