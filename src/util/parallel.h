// Deterministic data-parallel loops. The work is cut into chunks whose bounds do not depend on
// the number of threads, and each chunk writes only its own results, so that what a loop computes
// never depends on the threads or their timing. Chunk work must not call fatal_error: it records
// what it finds and the caller reports it after the loop.
#ifndef CVUTIL_PARALLEL_H
#define CVUTIL_PARALLEL_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

// Threads a loop uses at most: the CPUs the process may run on, capped at 8 (more gain little
// on memory-bound steps); 1 when that count is unknown.
int worker_threads();
// Caps the threads of later loops (at least 1); 0 restores the hardware count. Tests use it to
// show that results do not depend on the threads.
void limit_worker_threads(int n);

// Calls work(c) once for each chunk c in 0 .. nchunks - 1, on up to worker_threads() threads,
// the caller's among them. An exception from a chunk is rethrown here after every thread has
// stopped (the one of the lowest chunk when several throw).
template <class Work>
void for_each_chunk(size_t nchunks, Work work) {
  // One chunk runs here, without asking for the thread count.
  const size_t threads =
      nchunks <= 1 ? nchunks : std::min(static_cast<size_t>(worker_threads()), nchunks);
  if (threads <= 1) {
    for (size_t c = 0; c < nchunks; c++) work(c);
    return;
  }
  std::atomic<size_t> next{0};
  std::mutex failure_lock;
  std::exception_ptr failure;
  size_t failed_chunk = nchunks;
  const auto run = [&]() {
    for (size_t c = next++; c < nchunks; c = next++) {
      try {
        work(c);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failure_lock);
        if (c < failed_chunk) {
          failed_chunk = c;
          failure = std::current_exception();
        }
      }
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (size_t t = 1; t < threads; t++) helpers.emplace_back(run);
  run();
  for (std::thread& h : helpers) h.join();
  if (failure) std::rethrow_exception(failure);
}

// Chunks of at most chunk_size items covering n items: chunk c is
// [c * chunk_size, min(n, (c + 1) * chunk_size)).
inline size_t chunk_count(size_t n, size_t chunk_size) {
  return chunk_size == 0 ? 0 : (n + chunk_size - 1) / chunk_size;
}

// Calls work(begin, end) for the items 0 .. n - 1 in chunks of chunk_size (above 0) items, as
// for_each_chunk does: chunk c is [c * chunk_size, min(n, (c + 1) * chunk_size)).
template <class Work>
void for_each_range(size_t n, size_t chunk_size, Work work) {
  for_each_chunk(chunk_count(n, chunk_size),
                 [&](size_t c) { work(c * chunk_size, std::min(n, (c + 1) * chunk_size)); });
}

// Items per chunk for light work on each item (tens of nanoseconds): a loop of fewer items runs
// on the calling thread alone, and a million items make about thirty chunks to share out.
constexpr size_t kLightItemsPerChunk = 32768;

// Calls ok(i) for the items 0 .. n - 1 in chunks of chunk_size (above 0) items, each chunk
// stopping at its first item for which ok is false. Returns the lowest such item, the one at
// which a sequential loop would stop, or n when there is none.
template <class Ok>
size_t first_failing_item(size_t n, size_t chunk_size, Ok ok) {
  const size_t nchunks = chunk_count(n, chunk_size);
  std::vector<size_t> failed(nchunks, std::numeric_limits<size_t>::max());
  for_each_chunk(nchunks, [&](size_t c) {
    const size_t end = std::min(n, (c + 1) * chunk_size);
    for (size_t i = c * chunk_size; i < end; i++) {
      if (!ok(i)) {
        failed[c] = i;
        return;
      }
    }
  });
  for (size_t f : failed) {
    if (f < n) return f;
  }
  return n;
}

#endif
