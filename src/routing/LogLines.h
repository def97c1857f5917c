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

  // Room for that many more lines and bytes of text, taken at once: a batch whose size is known
  // up front is then written without a single move of what is already stored.
  void Reserve(size_t lines, size_t textBytes);
  // Gives back the room not used; the storage then holds the text and one offset per line.
  void ShrinkToFit();

  void Append(std::string_view line);
  // Appends a line of at most maxBytes that write(at) puts straight into the storage at `at`,
  // answering where the line ends. Nothing is built elsewhere first and copied.
  template <class Write>
  void AppendWritten(size_t maxBytes, Write write);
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

template <class Write>
void LogLines::AppendWritten(size_t maxBytes, Write write) {
  ReserveText(textSize_ + maxBytes);
  ReserveLines(lineCount_ + 1);
  char* end = write(text_ + textSize_);
  textSize_ = static_cast<size_t>(end - text_);
  ends_[lineCount_++] = textSize_;
}

}  // namespace korvel
