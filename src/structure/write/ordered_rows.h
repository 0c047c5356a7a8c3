// Rows of many items formatted in fixed chunks, on the worker threads when there are many, and
// written in item order: the file is byte for byte what one thread writing row after row gives,
// while only a few chunks of text are held at a time.
#ifndef FILEIO_ORDERED_ROWS_H
#define FILEIO_ORDERED_ROWS_H

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "parallel.h"

// Items whose rows one chunk formats (about 300 KB of CIF rows; a few chunks are held at once).
constexpr size_t kRowChunkItems = 4096;
// Fewer items are formatted on the calling thread alone: starting threads would cost more.
constexpr size_t kMinParallelRowItems = 8 * kRowChunkItems;

// Growable text of one chunk's rows.
class RowText {
 public:
  explicit RowText(size_t capacity);
  // Start of at least `bytes` free bytes; finish with advance(end).
  char* room(size_t bytes) {
    if (capacity_ - size_ < bytes) grow(bytes);
    return data_.get() + size_;
  }
  void advance(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  void grow(size_t bytes);
  std::unique_ptr<char[]> data_;
  size_t capacity_;
  size_t size_ = 0;
};

// Turns of the chunks at the stream: chunk c writes after chunks 0 .. c-1, and not at all after
// a chunk that stopped or failed.
class ChunkTurns {
 public:
  // Waits until every chunk before c is done; false when one of them stopped or failed.
  bool wait_for(size_t c);
  // Chunk c is done; when it stopped at an item, no later chunk writes.
  void done(size_t c, bool stopped);
  // A chunk failed (an exception): chunks waiting for their turn give up.
  void fail();

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  size_t next_ = 0;
  bool stopped_ = false;
};

// Writes to fp the rows of items 0 .. n-1. format(begin, end, text) appends the rows of items
// begin .. end-1 to text and returns the first item it did not format: end when it formatted all,
// else an item the caller reports after this returns (format itself must not call fatal_error,
// as it runs on the worker threads). Rows after a stopped item are not written. row_bytes is
// the usual length of a row. Returns the first item not formatted, n when all were; write
// failures stay in the stream's error indicator.
template <class Format>
size_t write_rows_in_order(FILE* fp, size_t n, size_t row_bytes, Format format) {
  const size_t nchunks = chunk_count(n, kRowChunkItems);
  std::vector<size_t> stops(nchunks, n);  // each chunk's own: where it stopped, n when it did not
  ChunkTurns turns;
  // Chunks are taken in increasing order, so the chunks before a waiting one are all under way.
  const auto run_chunk = [&](size_t c) {
    const size_t begin = c * kRowChunkItems;
    const size_t end = std::min(n, begin + kRowChunkItems);
    RowText text((end - begin) * row_bytes);
    size_t stop = end;
    try {
      stop = format(begin, end, text);
    } catch (...) {
      turns.fail();
      throw;
    }
    if (stop < end) stops[c] = stop;
    if (!turns.wait_for(c)) return;
    if (text.size() > 0) std::fwrite(text.data(), 1, text.size(), fp);
    turns.done(c, stop < end);
  };
  if (n < kMinParallelRowItems) {
    for (size_t c = 0; c < nchunks; c++) run_chunk(c);
  } else {
    for_each_chunk(nchunks, run_chunk);
  }
  for (size_t stop : stops) {
    if (stop < n) return stop;
  }
  return n;
}

#endif
