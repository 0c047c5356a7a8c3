/*
 * Implements the chunk queue. admit lends chunk c a text slot once the chunk that held that slot
 * before has been written. complete marks the chunk finished, and the caller that finds no writer
 * active drains finished chunks to the stream in chunk order. A stopped chunk or fail ends
 * writing: admit then returns null, complete drops its chunk, and all waiters wake.
 */
#include "write/ordered_rows.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace durezuzir {

namespace {

// Writes the text straight to the file, past the stream's buffer (emptied first), as the text is
// large; what a failed write leaves goes to the stream, whose error indicator then records it.
void write_through(FILE* fp, const char* data, size_t size) {
  // Flushing first keeps the bytes already buffered in the stream ahead of this text; if the flush
  // fails, the whole text goes to fwrite instead.
  if (std::fflush(fp) == 0) {
    const int fd = ::fileno(fp);
    while (size > 0) {
      const ssize_t written = ::write(fd, data, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      data += written;
      size -= static_cast<size_t>(written);
    }
  }
  if (size > 0) std::fwrite(data, 1, size, fp);
}

}  // namespace

RowText::RowText(size_t capacity) : data_(new char[capacity]), capacity_(capacity) {}

void RowText::grow(size_t bytes) {
  // The capacity at least doubles: capacity 100, size 90 and 50 bytes asked give max(200, 140) =
  // 200.
  const size_t capacity = std::max(2 * capacity_, size_ + bytes);
  std::unique_ptr<char[]> bigger(new char[capacity]);
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = capacity;
}

ChunkQueue::ChunkQueue(FILE* fp, size_t nchunks, size_t texts, size_t text_bytes)
    : fp_(fp), freed_(texts), done_(nchunks), stopped_(nchunks) {
  texts_.reserve(texts);
  for (size_t t = 0; t < texts; t++) texts_.emplace_back(text_bytes);
}

RowText* ChunkQueue::admit(size_t c) {
  std::unique_lock<std::mutex> hold(lock_);
  // With 8 texts and next_ at 3, chunk 11 waits until chunk 3 is written and next_ becomes 4.
  freed_[c % texts_.size()].wait(hold, [&] { return ended_ || c < next_ + texts_.size(); });
  if (ended_) return nullptr;
  RowText* text = &texts_[c % texts_.size()];
  text->clear();
  return text;
}

void ChunkQueue::complete(size_t c, bool stopped) {
  std::unique_lock<std::mutex> hold(lock_);
  if (ended_) return;
  done_[c] = 1;
  stopped_[c] = stopped ? 1 : 0;
  if (writing_) return;  // the writing thread takes it in its turn
  writing_ = true;
  while (!ended_ && next_ < done_.size() && done_[next_] != 0) {
    const RowText& line = texts_[next_ % texts_.size()];
    const bool last = stopped_[next_] != 0;
    // The lock is released during the write so that other chunks can complete and be admitted;
    // text next_ stays untouched, because the chunk that reuses it waits on freed_.
    hold.unlock();
    if (line.size() > 0) write_through(fp_, line.data(), line.size());
    hold.lock();
    freed_[next_ % texts_.size()].notify_all();
    next_++;
    ended_ = ended_ || last;
  }
  if (ended_) wake_all();
  writing_ = false;
}

void ChunkQueue::fail() {
  const std::lock_guard<std::mutex> hold(lock_);
  ended_ = true;
  wake_all();
}

void ChunkQueue::wake_all() {
  for (std::condition_variable& freed : freed_) freed.notify_all();
}

}  // namespace durezuzir
