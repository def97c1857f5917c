#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvel {

// The log's lines in one contiguous text block with an end offset per line: about 8 bytes per
// line over the text itself, where a string object per line would cost several times that. Both
// blocks grow by an eighth at a time through realloc, which moves large blocks by remapping
// pages instead of copying them, so growth is cheap and the slack stays small.
class LogLines {
 public:
  LogLines() = default;
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  LogLines(LogLines&& other) noexcept;
  LogLines& operator=(LogLines&& other) noexcept;
  ~LogLines();

  void Append(std::string_view line);
  void Append(const LogLines& lines);
  void Clear();

  size_t size() const { return lineCount_; }
  bool empty() const { return lineCount_ == 0; }
  std::string_view operator[](size_t index) const;

  size_t TextBytes() const { return textSize_; }
  // Bytes held, slack included.
  size_t StorageBytes() const;

 private:
  void ReserveText(size_t bytes);
  void ReserveLines(size_t count);

  char* text_ = nullptr;
  size_t textSize_ = 0;
  size_t textCapacity_ = 0;
  uint64_t* ends_ = nullptr;
  size_t lineCount_ = 0;
  size_t lineCapacity_ = 0;
};

}  // namespace korvel
