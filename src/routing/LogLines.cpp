/*
 * Packs lines end to end in one character block and keeps, per line, the offset just past its last
 * character. A line therefore runs from the previous line's end to its own, with no separator or
 * terminator stored. Both appends reserve room in both blocks before writing, since a reservation
 * may move a block.
 */
#include "routing/LogLines.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace korvel {

namespace {

// An eighth more than current, but no less than minimum or needed. With a minimum of 65536,
// growing from 0 for 100 bytes gives 65536, and from 65536 for 65537 bytes gives 73728.
size_t GrownCapacity(size_t current, size_t needed, size_t minimum) {
  size_t grown = current + current / 8;
  if (grown < minimum) {
    grown = minimum;
  }
  return grown < needed ? needed : grown;
}

// realloc moves raw bytes, so T must be trivially copyable; a null block makes this a first
// allocation.
template <class T>
T* Reallocate(T* block, size_t count) {
  void* moved = std::realloc(block, count * sizeof(T));
  if (moved == nullptr) {
    throw std::bad_alloc();
  }
  return static_cast<T*>(moved);
}

}  // namespace

LogLines::LogLines(LogLines&& other) noexcept {
  *this = std::move(other);
}

LogLines& LogLines::operator=(LogLines&& other) noexcept {
  // Without this check a self-move would free the very blocks it is about to take.
  if (this != &other) {
    std::free(text_);
    std::free(ends_);
    text_ = std::exchange(other.text_, nullptr);
    textSize_ = std::exchange(other.textSize_, 0);
    textCapacity_ = std::exchange(other.textCapacity_, 0);
    ends_ = std::exchange(other.ends_, nullptr);
    lineCount_ = std::exchange(other.lineCount_, 0);
    lineCapacity_ = std::exchange(other.lineCapacity_, 0);
  }
  return *this;
}

LogLines::~LogLines() {
  std::free(text_);
  std::free(ends_);
}

void LogLines::ReserveText(size_t bytes) {
  if (bytes > textCapacity_) {
    textCapacity_ = GrownCapacity(textCapacity_, bytes, 64 * 1024);
    text_ = Reallocate(text_, textCapacity_);
  }
}

void LogLines::ReserveLines(size_t count) {
  if (count > lineCapacity_) {
    lineCapacity_ = GrownCapacity(lineCapacity_, count, 1024);
    ends_ = Reallocate(ends_, lineCapacity_);
  }
}

void LogLines::Append(std::string_view line) {
  ReserveText(textSize_ + line.size());
  ReserveLines(lineCount_ + 1);
  // An empty view may carry a null pointer, which memcpy must not get; the line still records its
  // end offset.
  if (!line.empty()) {
    std::memcpy(text_ + textSize_, line.data(), line.size());
  }
  textSize_ += line.size();
  ends_[lineCount_++] = textSize_;
}

void LogLines::Append(const LogLines& lines) {
  if (lines.empty()) {
    return;
  }
  ReserveText(textSize_ + lines.textSize_);
  ReserveLines(lineCount_ + lines.lineCount_);
  if (lines.textSize_ > 0) {
    std::memcpy(text_ + textSize_, lines.text_, lines.textSize_);
  }
  for (size_t i = 0; i < lines.lineCount_; ++i) {
    // The other log's offsets count from its own start: ends 3 and 5 appended after 10 bytes of
    // text become 13 and 15.
    ends_[lineCount_ + i] = textSize_ + lines.ends_[i];
  }
  textSize_ += lines.textSize_;
  lineCount_ += lines.lineCount_;
}

// Gives the memory back as well, so StorageBytes falls to 0 and the next append allocates afresh.
void LogLines::Clear() {
  std::free(text_);
  std::free(ends_);
  text_ = nullptr;
  ends_ = nullptr;
  textSize_ = textCapacity_ = lineCount_ = lineCapacity_ = 0;
}

std::string_view LogLines::operator[](size_t index) const {
  uint64_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(text_ + begin, ends_[index] - begin);
}

size_t LogLines::StorageBytes() const {
  return textCapacity_ + lineCapacity_ * sizeof(uint64_t);
}

}  // namespace korvel
