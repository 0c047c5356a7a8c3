#include "ordered_rows.h"

#include <algorithm>
#include <cstring>

RowText::RowText(size_t capacity) : data_(new char[capacity]), capacity_(capacity) {}

void RowText::grow(size_t bytes) {
  const size_t capacity = std::max(2 * capacity_, size_ + bytes);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

bool ChunkTurns::wait_for(size_t c) {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return stopped_ || next_ == c; });
  return !stopped_;
}

void ChunkTurns::done(size_t c, bool stopped) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    next_ = c + 1;
    stopped_ = stopped_ || stopped;
  }
  changed_.notify_all();
}

void ChunkTurns::fail() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
  }
  changed_.notify_all();
}
