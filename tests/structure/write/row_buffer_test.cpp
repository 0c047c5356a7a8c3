// A writer's rows pass through one large buffer: what reaches the stream must keep the order of
// the stdio writes before it and of every row, across any number of full buffers.
#include "write/row_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "temp_dir.h"

using namespace durezuzir;

namespace {

TEST(RowBuffer, RowsAcrossFullBuffersAndLongTextsKeepTheirOrder) {
  TempDir dir;
  const std::string path = dir.file("rows.txt");
  FILE* fp = std::fopen(path.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  std::fputs("head\n", fp);
  std::string expected = "head\n";
  const std::string long_text(RowBuffer::kCapacity + 7, 'L');
  {
    RowBuffer rows(fp);
    for (int i = 0; i < 20000; i++) {
      const std::string row = "row " + std::to_string(i) + "\n";
      char* p = rows.room(row.size());
      row.copy(p, row.size());
      rows.advance(p + row.size());
      expected += row;
      if (i == 7000) {
        rows.put(long_text.c_str());
        expected += long_text;
      }
    }
    rows.put("tail\n");
    expected += "tail\n";
    rows.drain();
  }
  ASSERT_EQ(std::fclose(fp), 0);
  EXPECT_EQ(read_file(path), expected);
}

}  // namespace
