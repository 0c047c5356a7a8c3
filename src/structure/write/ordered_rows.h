// Rows of many items formatted in fixed chunks, on the worker threads when there are many, and
// written in item order: the file is byte for byte what one thread writing row after row gives,
// while only a few chunks of text are held at a time.
#ifndef FILEIO_ORDERED_ROWS_H
#define FILEIO_ORDERED_ROWS_H

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "util/parallel.h"

namespace durezuzir {

// Items whose rows one chunk formats (about 150 KB of CIF rows).
constexpr size_t kRowChunkItems = 2048;
// Fewer items are formatted on the calling thread alone: starting threads would cost more.
constexpr size_t kMinParallelRowItems = 16 * kRowChunkItems;
// Threads formatting rows at most: one of them is mostly writing, and more would only wait for it.
constexpr size_t kRowLanes = 3;
// Chunks under way at once, at most (formatted or waiting to be written): the texts held.
constexpr size_t kRowChunksAhead = 8;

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
  void clear() { size_ = 0; }
  const char* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  void grow(size_t bytes);
  std::unique_ptr<char[]> data_;
  size_t capacity_;
  size_t size_ = 0;
};

// The chunks' texts on their way to the stream in chunk order. Whichever thread completes the
// chunk next in line writes it and every finished chunk after it, so that no thread waits for
// another's turn. A chunk as many chunks ahead of that line as there are texts waits before it is
// formatted; so the chunks under way are consecutive, and chunk c has text c modulo their count
// to itself. A chunk that stopped at an item is the last written.
class ChunkQueue {
 public:
  // texts: how many chunks may be under way at once, each with a text of text_bytes at first.
  ChunkQueue(FILE* fp, size_t nchunks, size_t texts, size_t text_bytes);
  // Waits until chunk c may be formatted and returns its empty text; null when writing has ended
  // (the chunk is not needed).
  RowText* admit(size_t c);
  // Chunk c's text is finished (stopped: at an item); writes what is now in line.
  void complete(size_t c, bool stopped);
  // A chunk failed (an exception): nothing more is written, and waiting chunks give up.
  void fail();

 private:
  // Wakes every waiting chunk (writing has ended); called with the lock held.
  void wake_all();

  FILE* fp_;
  std::mutex lock_;
  std::vector<RowText> texts_;
  // By text: a chunk waiting for that text is woken when the chunk before it there is written.
  std::vector<std::condition_variable> freed_;
  std::vector<char> done_;     // by chunk: its text is finished and not yet written
  std::vector<char> stopped_;  // by chunk: it stopped at an item
  size_t next_ = 0;            // the chunk next in line for the stream
  bool writing_ = false;       // a thread is writing the line
  bool ended_ = false;         // a stopped chunk was written, or one failed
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
  const bool parallel = n >= kMinParallelRowItems;
  std::vector<size_t> stops(nchunks, n);  // each chunk's own: where it stopped, n when it did not
  ChunkQueue queue(fp, nchunks, parallel ? kRowChunksAhead : 1,
                   std::min(n, kRowChunkItems) * row_bytes);
  const auto run_chunk = [&](size_t c) {
    RowText* text = queue.admit(c);
    if (text == nullptr) return;
    const size_t begin = c * kRowChunkItems;
    const size_t end = std::min(n, begin + kRowChunkItems);
    size_t stop = end;
    try {
      stop = format(begin, end, *text);
    } catch (...) {
      queue.fail();
      throw;
    }
    if (stop < end) stops[c] = stop;
    queue.complete(c, stop < end);
  };
  // Lanes take the chunks in order, one at a time; a lane that stops taking ends.
  std::atomic<size_t> next_chunk{0};
  const auto run_lane = [&](size_t /*lane*/) {
    for (size_t c = next_chunk++; c < nchunks; c = next_chunk++) run_chunk(c);
  };
  for_each_chunk(parallel ? kRowLanes : 1, run_lane);
  for (size_t stop : stops) {
    if (stop < n) return stop;
  }
  return n;
}

}  // namespace durezuzir

#endif
