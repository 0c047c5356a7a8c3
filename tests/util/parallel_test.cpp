#include "parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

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

TEST(ChunkCount, CoversEveryItem) {
  EXPECT_EQ(chunk_count(0, 16), 0U);
  EXPECT_EQ(chunk_count(1, 16), 1U);
  EXPECT_EQ(chunk_count(16, 16), 1U);
  EXPECT_EQ(chunk_count(17, 16), 2U);
  EXPECT_EQ(chunk_count(5, 0), 0U);
}

}  // namespace
