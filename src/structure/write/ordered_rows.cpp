#include "ordered_rows.h"

#include <algorithm>
#include <cstring>
#include <utility>

RowText::RowText(size_t capacity) : data_(new char[capacity]), capacity_(capacity) {}

void RowText::grow(size_t bytes) {
  const size_t capacity = std::max(2 * capacity_, size_ + bytes);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

ChunkQueue::ChunkQueue(FILE* fp, size_t nchunks) : fp_(fp), done_(nchunks), stopped_(nchunks) {}

bool ChunkQueue::admit(size_t c) {
  std::unique_lock<std::mutex> hold(lock_);
  moved_.wait(hold, [&] { return ended_ || c < next_ + kRowChunksAhead; });
  return !ended_;
}

void ChunkQueue::complete(size_t c, std::unique_ptr<RowText> text, bool stopped) {
  std::unique_lock<std::mutex> hold(lock_);
  if (ended_) return;
  done_[c] = std::move(text);
  stopped_[c] = stopped;
  if (writing_) return;  // the writing thread takes it in its turn
  writing_ = true;
  while (!ended_ && next_ < done_.size() && done_[next_]) {
    std::unique_ptr<RowText> line = std::move(done_[next_]);
    const bool last = stopped_[next_];
    hold.unlock();
    if (line->size() > 0) std::fwrite(line->data(), 1, line->size(), fp_);
    line.reset();
    hold.lock();
    next_++;
    ended_ = ended_ || last;
    moved_.notify_all();
  }
  writing_ = false;
}

void ChunkQueue::fail() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    ended_ = true;
  }
  moved_.notify_all();
}
