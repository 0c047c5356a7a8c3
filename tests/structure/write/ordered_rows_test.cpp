// Rows formatted in chunks, on several threads for many items, reach the stream in item order;
// a stop at an item or an exception in a chunk ends the writing as one thread would.
#include "write/ordered_rows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.h"
#include "util/parallel.h"

using namespace durezuzir;

namespace {

class OrderedRows : public ::testing::Test {
 protected:
  void TearDown() override { limit_worker_threads(0); }
};

// Row of one item: its number, and for every 1000th a long tail that outgrows the usual length.
std::string row_of(size_t item) {
  std::string row = std::to_string(item);
  if (item % 1000 == 0) row += std::string(3000, 'x');
  return row + "\n";
}

std::string rows_before(size_t n) {
  std::string text;
  for (size_t item = 0; item < n; item++) text += row_of(item);
  return text;
}

// Formats rows of item .. end-1 as row_of gives them and stops at the first item of stops; the
// first chunk is the slowest, so that the later ones are ready before it when threads run.
size_t format_rows(size_t begin, size_t end, RowText& text, const std::vector<size_t>& stops) {
  if (begin == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (size_t item = begin; item < end; item++) {
    for (size_t stop : stops) {
      if (stop == item) return item;
    }
    const std::string row = row_of(item);
    char* p = text.room(row.size());
    row.copy(p, row.size());
    text.advance(p + row.size());
  }
  return end;
}

struct Outcome {
  size_t returned;
  std::string file;
};

Outcome write_rows(const TempDir& dir, size_t n, const std::vector<size_t>& stops) {
  const std::string path = dir.file("rows.txt");
  FILE* fp = std::fopen(path.c_str(), "w");
  EXPECT_NE(fp, nullptr);
  if (fp == nullptr) return {0, ""};
  std::fputs("head\n", fp);
  const size_t returned =
      write_rows_in_order(fp, n, 1, [&](size_t begin, size_t end, RowText& text) {
        return format_rows(begin, end, text, stops);
      });
  std::fclose(fp);
  return {returned, read_file(path)};
}

TEST_F(OrderedRows, RowsFollowTheHeadInItemOrderWhateverTheThreads) {
  TempDir dir;
  const size_t sizes[] = {0,
                          1,
                          kRowChunkItems,
                          kRowChunkItems + 1,
                          kMinParallelRowItems - 1,
                          kMinParallelRowItems + 3 * kRowChunkItems + 5};
  for (int threads : {1, 4}) {
    limit_worker_threads(threads);
    for (size_t n : sizes) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", items " + std::to_string(n));
      const Outcome out = write_rows(dir, n, {});
      EXPECT_EQ(out.returned, n);
      EXPECT_TRUE(out.file == "head\n" + rows_before(n))
          << "file of " << out.file.size() << " bytes";
    }
  }
}

TEST_F(OrderedRows, AStopWritesOnlyTheRowsBeforeTheFirstStoppedItem) {
  TempDir dir;
  const size_t n = kMinParallelRowItems + 2 * kRowChunkItems;
  struct Case {
    const char* name;
    std::vector<size_t> stops;
    size_t first;
  };
  const Case cases[] = {
      {"stop in the first chunk", {5}, 5},
      {"stop at a chunk's first item", {3 * kRowChunkItems}, 3 * kRowChunkItems},
      {"stop at the last item", {n - 1}, n - 1},
      {"the earlier of two stops in later chunks",
       {4 * kRowChunkItems + 9, 2 * kRowChunkItems + 7},
       2 * kRowChunkItems + 7},
  };
  for (int threads : {1, 4}) {
    limit_worker_threads(threads);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      const Outcome out = write_rows(dir, n, c.stops);
      EXPECT_EQ(out.returned, c.first);
      EXPECT_TRUE(out.file == "head\n" + rows_before(c.first))
          << "file of " << out.file.size() << " bytes";
    }
  }
}

TEST_F(OrderedRows, AnExceptionInAChunkReachesTheCallerWithoutStallingTheOthers) {
  TempDir dir;
  const size_t n = kMinParallelRowItems + 2 * kRowChunkItems;
  const size_t failing[] = {0, 2 * kRowChunkItems + 1, n - 1};
  for (int threads : {1, 4}) {
    limit_worker_threads(threads);
    for (size_t bad : failing) {
      SCOPED_TRACE("threads " + std::to_string(threads) + ", item " + std::to_string(bad));
      FILE* fp = std::fopen(dir.file("rows.txt").c_str(), "w");
      ASSERT_NE(fp, nullptr);
      EXPECT_THROW(write_rows_in_order(fp, n, 1,
                                       [&](size_t begin, size_t end, RowText& text) {
                                         if (bad >= begin && bad < end) {
                                           throw std::runtime_error("chunk failed");
                                         }
                                         return format_rows(begin, end, text, {});
                                       }),
                   std::runtime_error);
      std::fclose(fp);
    }
  }
}

}  // namespace
