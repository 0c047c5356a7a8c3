// Deterministic data-parallel loops. The work is cut into chunks whose bounds do not depend on
// the number of threads, and each chunk writes only its own results, so that what a loop computes
// never depends on the threads or their timing. Chunk work must not call fatal_error: it records
// what it finds and the caller reports it after the loop (fatal_error aborts on a helper thread).
#ifndef CVUTIL_PARALLEL_H
#define CVUTIL_PARALLEL_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace durezuzir {

// Threads a loop uses at most: the CPUs the process may run on, capped at 8 (more gain little
// on memory-bound steps); 1 when that count is unknown.
int worker_threads();
// Caps the threads of later loops (at least 1); 0 restores the count of usable CPUs. Tests use it to
// show that results do not depend on the threads.
void limit_worker_threads(int n);

// Whether this thread is a helper thread that a parallel loop started (the loop's calling thread
// is not one). A helper marks itself first thing; it ends with its loop.
bool on_loop_helper_thread();
void mark_loop_helper_thread();

// Calls work(c) once for each chunk c in 0 .. nchunks - 1, on up to worker_threads() threads,
// the caller's among them. An exception from a chunk (memory running out on a helper thread
// among them) is rethrown here after every thread has stopped: the one of the lowest chunk when
// several throw, as a loop on one thread would stop at it. Chunks after a failed one are not
// started, since their results are dropped.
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
  std::atomic<size_t> failed_chunk{nchunks};
  const auto run = [&]() {
    for (size_t c = next++; c < nchunks; c = next++) {
      if (c > failed_chunk.load(std::memory_order_relaxed)) continue;
      try {
        work(c);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failure_lock);
        if (c < failed_chunk.load(std::memory_order_relaxed)) {
          failed_chunk.store(c, std::memory_order_relaxed);
          failure = std::current_exception();
        }
      }
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(threads - 1);
  for (size_t t = 1; t < threads; t++) {
    // A thread the system refuses, or has no memory for, leaves its chunks to the others: the
    // results are the same. (Leaving here with threads started would end the process.)
    try {
      helpers.emplace_back([&run] {
        mark_loop_helper_thread();
        run();
      });
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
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

// Items per chunk of a loop over n items: all of them (one chunk, on the calling thread) below
// parallel_from items, else chunk_size. At least 1.
inline size_t chunk_size_for(size_t n, size_t parallel_from, size_t chunk_size) {
  return n < parallel_from ? std::max<size_t>(n, 1) : chunk_size;
}

// Calls scan(begin, end) for the items 0 .. n - 1 in chunks of chunk_size (above 0) items; scan
// returns the first item of its range that fails, or end. Returns the lowest failing item, the
// one at which a sequential loop would stop, or n when there is none.
template <class Scan>
size_t first_failing_in_ranges(size_t n, size_t chunk_size, Scan scan) {
  std::vector<size_t> failed(chunk_count(n, chunk_size), n);
  for_each_range(n, chunk_size, [&](size_t begin, size_t end) {
    const size_t stop = scan(begin, end);
    if (stop < end) failed[begin / chunk_size] = stop;
  });
  for (size_t f : failed) {
    if (f < n) return f;
  }
  return n;
}

// Calls ok(i) for the items 0 .. n - 1 in chunks of chunk_size (above 0) items, each chunk
// stopping at its first item for which ok is false. Returns the lowest such item, the one at
// which a sequential loop would stop, or n when there is none.
template <class Ok>
size_t first_failing_item(size_t n, size_t chunk_size, Ok ok) {
  return first_failing_in_ranges(n, chunk_size, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; i++) {
      if (!ok(i)) return i;
    }
    return end;
  });
}

}  // namespace durezuzir

#endif
