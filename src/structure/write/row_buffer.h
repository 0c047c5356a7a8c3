// Rows of a writer gathered in one large buffer and handed to the stream in big writes, so that
// a row costs no stdio call; the stream's error indicator still records every failed write.
#ifndef FILEIO_ROW_BUFFER_H
#define FILEIO_ROW_BUFFER_H

#include <cstdio>
#include <cstring>
#include <memory>

namespace durezuzir {

class RowBuffer {
 public:
  // Bytes gathered before they go to the stream in one write.
  static constexpr size_t kCapacity = size_t{64} * 1024;

  // Rows go to fp, after whatever was written to fp before.
  explicit RowBuffer(FILE* fp) : fp_(fp), data_(new char[kCapacity]), end_(data_.get()) {}
  RowBuffer(const RowBuffer&) = delete;
  RowBuffer& operator=(const RowBuffer&) = delete;
  ~RowBuffer() = default;

  // Start of at least `bytes` free bytes (at most kCapacity); finish with advance(end).
  char* room(size_t bytes) {
    if (static_cast<size_t>(data_.get() + kCapacity - end_) < bytes) drain();
    return end_;
  }
  void advance(char* end) { end_ = end; }

  // Appends the text of length len.
  void put(const char* text, size_t len) {
    if (len > kCapacity) {
      drain();
      std::fwrite(text, 1, len, fp_);
      return;
    }
    char* p = room(len);
    std::memcpy(p, text, len);
    advance(p + len);
  }
  void put(const char* text) { put(text, std::strlen(text)); }

  // Writes the gathered bytes to the stream; a failure sets the stream's error indicator, which
  // the output file's commit reports. The writer calls it before the commit: bytes still
  // gathered when the buffer dies are dropped, as the stream may be closed by then.
  void drain() {
    const size_t size = static_cast<size_t>(end_ - data_.get());
    if (size > 0) std::fwrite(data_.get(), 1, size, fp_);
    end_ = data_.get();
  }

 private:
  FILE* fp_;
  std::unique_ptr<char[]> data_;
  char* end_;
};

}  // namespace durezuzir

#endif
