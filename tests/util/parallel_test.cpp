#include "util/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace durezuzir;

// Allocations on a thread that armed them fail from the given one on: the loops must survive
// memory that runs out wherever they allocate. Sanitized builds keep the sanitizer's operators.
namespace {
thread_local int allocations_until_failure = 0;  // 0: none fails
}  // namespace

#ifndef CV_SANITIZE
void* operator new(std::size_t bytes) {
  if (allocations_until_failure > 0 && --allocations_until_failure == 0) throw std::bad_alloc();
  void* block = std::malloc(bytes > 0 ? bytes : 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#endif

namespace {

class WorkerLimit : public ::testing::Test {
 protected:
  void TearDown() override { limit_worker_threads(0); }
};

TEST_F(WorkerLimit, EveryChunkRunsOnceWhateverTheThreads) {
  for (int threads : {1, 2, 3, 8}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    limit_worker_threads(threads);
    for (size_t nchunks : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{1000}}) {
      std::vector<std::atomic<int>> runs(nchunks);
      for_each_chunk(nchunks, [&](size_t c) { runs[c]++; });
      for (size_t c = 0; c < nchunks; c++) EXPECT_EQ(runs[c].load(), 1) << "chunk " << c;
    }
  }
}

TEST_F(WorkerLimit, LimitCapsTheHardwareCount) {
  limit_worker_threads(1);
  EXPECT_EQ(worker_threads(), 1);
  limit_worker_threads(0);
  EXPECT_GE(worker_threads(), 1);
  EXPECT_LE(worker_threads(), 8);
}

TEST_F(WorkerLimit, LowestFailingChunkIsRethrownAfterAllStop) {
  for (int threads : {1, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    limit_worker_threads(threads);
    std::atomic<int> finished{0};
    try {
      for_each_chunk(64, [&](size_t c) {
        if (c == 9 || c == 40) throw std::runtime_error("chunk " + std::to_string(c));
        finished++;
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "chunk 9");
    }
    // With one thread the loop stops at the first failure; with several, the others finish.
    if (threads == 1) {
      EXPECT_EQ(finished.load(), 9);
    } else {
      EXPECT_GE(finished.load(), 9);
    }
  }
}

TEST_F(WorkerLimit, FirstFailingItemIsTheLowestWhateverTheThreadsAndChunks) {
  struct Case {
    size_t n, chunk;
    std::vector<size_t> failing;
    size_t expected;
  };
  const Case cases[] = {
      {0, 4, {}, 0},                    // nothing to test
      {10, 4, {}, 10},                  // none fails
      {10, 4, {9}, 9},                  // the last item of a short last chunk
      {1000, 7, {500, 3, 999}, 3},      // the first chunk's beats later ones
      {1000, 7, {700, 350, 351}, 350},  // two in one chunk, one in a later chunk
      {100, 1000, {42, 17}, 17},        // one chunk
  };
  for (int threads : {1, 4}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", n " + std::to_string(c.n));
      limit_worker_threads(threads);
      std::vector<std::atomic<int>> calls(c.n);
      const size_t got = first_failing_item(c.n, c.chunk, [&](size_t i) {
        calls[i]++;
        for (size_t f : c.failing) {
          if (i == f) return false;
        }
        return true;
      });
      EXPECT_EQ(got, c.expected);
      // Every item before it was tested once, none of its chunk after it.
      for (size_t i = 0; i < c.expected; i++) ASSERT_EQ(calls[i].load(), 1) << "item " << i;
      const size_t chunk_end = std::min(c.n, (c.expected / c.chunk + 1) * c.chunk);
      for (size_t i = c.expected + 1; i < chunk_end; i++) ASSERT_EQ(calls[i].load(), 0);
    }
  }
}

// Memory running out in a chunk on a helper thread comes back to the calling thread as the
// exception itself.
TEST_F(WorkerLimit, MemoryRunningOutOnAHelperThreadIsRethrownOnTheCaller) {
  limit_worker_threads(4);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> failed_on_helpers{0};
  EXPECT_THROW(for_each_chunk(64,
                              [&](size_t) {
                                if (std::this_thread::get_id() != caller) {
                                  failed_on_helpers++;
                                  throw std::bad_alloc();
                                }
                                // Leaves chunks to the helpers.
                                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                              }),
               std::bad_alloc);
  EXPECT_GT(failed_on_helpers.load(), 0);
}

// Once a chunk has failed, the chunks after it are not started: their results would be dropped.
TEST_F(WorkerLimit, ChunksAfterAFailedOneAreNotStarted) {
  limit_worker_threads(4);
  std::atomic<int> finished{0};
  EXPECT_THROW(for_each_chunk(1000,
                              [&](size_t c) {
                                if (c == 0) throw std::runtime_error("chunk 0");
                                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                finished++;
                              }),
               std::runtime_error);
  // Without the stop all 999 would run; only those taken before chunk 0 failed do.
  EXPECT_LT(finished.load(), 50);
}

// Whichever allocation of the loop fails on the calling thread (its list of helpers, a helper
// thread's start), the loop either throws std::bad_alloc there or runs every chunk once on the
// threads it has: it never ends the process with helpers left running.
TEST_F(WorkerLimit, AllocationFailingOnTheCallingThreadNeverEndsTheProcess) {
#ifdef CV_SANITIZE
  GTEST_SKIP() << "sanitized builds keep the sanitizer's allocation operators";
#endif
  limit_worker_threads(4);
  int completed = 0;
  for (int nth = 1; nth <= 6; nth++) {
    SCOPED_TRACE("allocation " + std::to_string(nth) + " fails");
    std::vector<std::atomic<int>> runs(64);
    bool threw = false;
    allocations_until_failure = nth;
    try {
      for_each_chunk(runs.size(), [&](size_t c) { runs[c]++; });
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    allocations_until_failure = 0;
    if (threw) continue;
    completed++;
    for (size_t c = 0; c < runs.size(); c++) ASSERT_EQ(runs[c].load(), 1) << "chunk " << c;
  }
  // The first allocation is the list of helpers; the failures of the helpers' starts complete.
  EXPECT_GE(completed, 2);
}

// The threads that a loop starts are marked as its helpers, nested loops' too; the calling
// thread is not, while it runs chunks or after.
TEST_F(WorkerLimit, HelperThreadsAreMarkedTheCallingThreadIsNot) {
  limit_worker_threads(4);
  const std::thread::id caller = std::this_thread::get_id();
  const auto off_caller = [caller] { return std::this_thread::get_id() != caller; };
  std::atomic<int> on_helpers{0};
  std::atomic<int> wrong_marks{0};
  for_each_chunk(16, [&](size_t) {
    on_helpers += off_caller() ? 1 : 0;
    for_each_chunk(4, [&](size_t) {
      if (on_loop_helper_thread() != off_caller()) wrong_marks++;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // leaves chunks to helpers
    });
  });
  EXPECT_GT(on_helpers.load(), 0);
  EXPECT_EQ(wrong_marks.load(), 0);
  EXPECT_FALSE(on_loop_helper_thread());
}

TEST(ChunkCount, CoversEveryItem) {
  EXPECT_EQ(chunk_count(0, 16), 0U);
  EXPECT_EQ(chunk_count(1, 16), 1U);
  EXPECT_EQ(chunk_count(16, 16), 1U);
  EXPECT_EQ(chunk_count(17, 16), 2U);
  EXPECT_EQ(chunk_count(5, 0), 0U);
}

}  // namespace
