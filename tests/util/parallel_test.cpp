#include "parallel.h"

#include <gtest/gtest.h>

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

TEST(ChunkCount, CoversEveryItem) {
  EXPECT_EQ(chunk_count(0, 16), 0U);
  EXPECT_EQ(chunk_count(1, 16), 1U);
  EXPECT_EQ(chunk_count(16, 16), 1U);
  EXPECT_EQ(chunk_count(17, 16), 2U);
  EXPECT_EQ(chunk_count(5, 0), 0U);
}

}  // namespace
