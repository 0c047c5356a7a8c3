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

// Items whose rows one chunk formats (about 300 KB of CIF rows).
constexpr size_t kRowChunkItems = 4096;
// Fewer items are formatted on the calling thread alone: starting threads would cost more.
constexpr size_t kMinParallelRowItems = 8 * kRowChunkItems;
// Chunks formatted or waiting ahead of the next one to be written, at most: the text held.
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
// another's turn; a chunk kRowChunksAhead or more ahead of that line waits before it is formatted.
// A chunk that stopped at an item is the last written.
class ChunkQueue {
 public:
  ChunkQueue(FILE* fp, size_t nchunks);
  // Waits until chunk c may be formatted; false when writing has ended (the chunk is not needed).
  bool admit(size_t c);
  // Hands over chunk c's text (stopped: the chunk stopped at an item) and writes what is in line.
  void complete(size_t c, std::unique_ptr<RowText> text, bool stopped);
  // A chunk failed (an exception): nothing more is written, and waiting chunks give up.
  void fail();

 private:
  FILE* fp_;
  std::mutex lock_;
  std::condition_variable moved_;
  std::vector<std::unique_ptr<RowText>> done_;  // finished texts not yet written, by chunk
  std::vector<bool> stopped_;                   // by chunk: it stopped at an item
  size_t next_ = 0;                             // the chunk next in line for the stream
  bool writing_ = false;                        // a thread is writing the line
  bool ended_ = false;                          // a stopped chunk was written, or one failed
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
  ChunkQueue queue(fp, nchunks);
  const auto run_chunk = [&](size_t c) {
    if (!queue.admit(c)) return;
    const size_t begin = c * kRowChunkItems;
    const size_t end = std::min(n, begin + kRowChunkItems);
    size_t stop = end;
    std::unique_ptr<RowText> text;
    try {
      text = std::make_unique<RowText>((end - begin) * row_bytes);
      stop = format(begin, end, *text);
    } catch (...) {
      queue.fail();
      throw;
    }
    if (stop < end) stops[c] = stop;
    queue.complete(c, std::move(text), stop < end);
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
