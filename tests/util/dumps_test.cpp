/*
 * Tests the matrix, vector and column-table dump writers. Each call writes to a fresh file in a
 * TempDir, and the file is read back and compared with literal text; the table writer's sizes on
 * standard output are captured as well. Death tests check the exit status and message when the
 * file cannot be created and when writing fails, and, on a filled tmpfs, that an older file keeps
 * its contents and no extra file is left in the folder.
 */
#include "util/dumps.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "death.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"

namespace {

// Row pointers over a matrix held row by row.
struct Matrix {
  std::vector<std::vector<double>> rows;
  // Point into the buffers of rows, so rows must not be resized after construction or these
  // pointers dangle.
  std::vector<const double*> pointers;
  explicit Matrix(std::vector<std::vector<double>> values) : rows(std::move(values)) {
    for (const auto& row : rows) pointers.push_back(row.data());
  }
};

// Entry (i, j) is 10 i + j + 0.5.
Matrix counting_matrix(int n) {
  std::vector<std::vector<double>> rows(n, std::vector<double>(n));
  for (int i = 0; i < n; i++) {
    // With n = 4, entry (2, 3) is 23.5, found in row 2 of the second block in FullBlocksOnly.
    for (int j = 0; j < n; j++) rows[i][j] = i * 10 + j + 0.5;
  }
  return Matrix(rows);
}

// Each dump gets its own folder, so the read-back text holds only this call's output; the folder
// goes when the function returns.
std::string matrix_dump(const Matrix& m, int n, int ncols) {
  TempDir dir;
  const std::string path = dir.file("matrix.txt");
  output_matrix(m.pointers.data(), n, ncols, path.c_str());
  return read_file(path);
}

// Three columns at two per block give one full block (columns 0, 1) and a remainder block holding
// column 2; values wider than their field push the rest of the row right.
TEST(OutputMatrix, BlocksOfColumnsWithRemainderAndWideValues) {
  const Matrix m({{1.1, -2.5, 0}, {3, 4.25, -0.125}, {10000, 0.5, 12345.678}});
  EXPECT_EQ(matrix_dump(m, 3, 2),
            "                    0            1\n"
            "      0       1.10000000  -2.50000000\n"
            "      1       3.00000000   4.25000000\n"
            "      2    10000.00000000   0.50000000\n"
            "                    2\n"
            "      0       0.00000000\n"
            "      1      -0.12500000\n"
            "      2    12345.67800000\n");
}

TEST(OutputMatrix, FullBlocksOnly) {
  EXPECT_EQ(matrix_dump(counting_matrix(4), 4, 2),
            "                    0            1\n"
            "      0       0.50000000   1.50000000\n"
            "      1      10.50000000  11.50000000\n"
            "      2      20.50000000  21.50000000\n"
            "      3      30.50000000  31.50000000\n"
            "                    2            3\n"
            "      0       2.50000000   3.50000000\n"
            "      1      12.50000000  13.50000000\n"
            "      2      22.50000000  23.50000000\n"
            "      3      32.50000000  33.50000000\n");
}

// A block width of 5 over two columns gives a single block; a width of 1 gives one block per
// column.
TEST(OutputMatrix, NarrowMatricesAndOddWidths) {
  const Matrix m = counting_matrix(2);
  const std::string one_block =
      "                    0            1\n"
      "      0       0.50000000   1.50000000\n"
      "      1      10.50000000  11.50000000\n";
  EXPECT_EQ(matrix_dump(m, 2, 5), one_block);
  const std::string one_column_blocks =
      "                    0\n"
      "      0       0.50000000\n"
      "      1      10.50000000\n"
      "                    1\n"
      "      0       1.50000000\n"
      "      1      11.50000000\n";
  EXPECT_EQ(matrix_dump(m, 2, 1), one_column_blocks);
  // A block width below 1 acts as 1; no rows leave an empty file.
  EXPECT_EQ(matrix_dump(m, 2, 0), one_column_blocks);
  EXPECT_EQ(matrix_dump(m, 2, -3), one_column_blocks);
  // Zero or negative row counts leave the file empty.
  EXPECT_EQ(matrix_dump(m, 0, 2), "");
  EXPECT_EQ(matrix_dump(m, -1, 2), "");
}

std::string vector_dump(const std::vector<double>& v, int per_line) {
  TempDir dir;
  const std::string path = dir.file("vector.txt");
  output_vector(v.data(), static_cast<int>(v.size()), per_line, path.c_str());
  return read_file(path);
}

TEST(OutputVector, ValuesPerLineAndClosingLineEnd) {
  // Four values at two per line end on a full line, so a closing line end follows that line's own;
  // five values end on a partial line, closed by a single line end.
  const std::vector<double> four = {1.5, -2.25, 1000000, 3.125};
  // One million takes 15 places and touches the value before it.
  EXPECT_EQ(vector_dump(four, 2), "     1.5000000    -2.2500000\n1000000.0000000     3.1250000\n\n");
  EXPECT_EQ(vector_dump({1, 2, 3, 4, 5}, 2),
            "     1.0000000     2.0000000\n"
            "     3.0000000     4.0000000\n"
            "     5.0000000\n");
  EXPECT_EQ(vector_dump({1, 2}, 5), "     1.0000000     2.0000000\n");
  EXPECT_EQ(vector_dump({}, 3), "\n");
  // Fewer than one value per line acts as one.
  EXPECT_EQ(vector_dump({1, 2}, 0), "     1.0000000\n     2.0000000\n\n");
}

struct TableDump {
  std::string stdout_text;
  std::string file;
};

TableDump table_dump(const std::vector<std::vector<double>>& columns) {
  TempDir dir;
  const std::string path = dir.file("table.txt");
  // GetCapturedStdout ends the capture, so it must run after output_vvector and before anything
  // else prints.
  testing::internal::CaptureStdout();
  output_vvector(columns, path.c_str());
  TableDump dump;
  dump.stdout_text = testing::internal::GetCapturedStdout();
  dump.file = read_file(path);
  return dump;
}

TEST(OutputVvector, ColumnsSideBySideWithSizesOnStdout) {
  const TableDump two = table_dump({{1, 2, 3}, {-0.5, 1000000, 0}});
  EXPECT_EQ(two.stdout_text, "ncols = 2\nnrows = 3\n");
  EXPECT_EQ(two.file,
            "      1.0000000     -0.5000000\n"
            "      2.0000000 1000000.0000000\n"
            "      3.0000000      0.0000000\n");

  // An empty column list still prints both sizes as 0 and leaves an empty file.
  const TableDump none = table_dump({});
  EXPECT_EQ(none.stdout_text, "ncols = 0\nnrows = 0\n");
  EXPECT_EQ(none.file, "");

  // A short column leaves blanks as wide as a value; a longer one is cut at the first's length.
  const TableDump ragged = table_dump({{1, 2}, {3}, {4, 5, 6}});
  EXPECT_EQ(ragged.stdout_text, "ncols = 3\nnrows = 2\n");
  EXPECT_EQ(ragged.file,
            "      1.0000000      3.0000000      4.0000000\n"
            "      2.0000000                     5.0000000\n");
}

TEST(DumpsDeathTest, UncreatableFileEndsWithStatusOne) {
  TempDir dir;
  // The "missing" subfolder is never made, so creating the file fails.
  const std::string path = dir.file("missing/out.txt");
  const Matrix m = counting_matrix(1);
  const double v[1] = {1.0};
  const std::string message = "Failed to create file " + path + "\n$";
  EXPECT_FATAL(output_matrix(m.pointers.data(), 1, 1, path.c_str()), 1,
               "^\nERROR  durezuzir : cvutil : line 1563 : \n" + message);
  EXPECT_FATAL(output_vector(v, 1, 1, path.c_str()), 1,
               "^\nERROR  durezuzir : cvutil : line 1629 : \n" + message);
  // The sizes are not printed when the file fails.
  EXPECT_FATAL(output_vvector({{1.0}}, path.c_str()), 1,
               "^\nERROR  durezuzir : cvutil : line 1655 : \n" + message);
}

// The three dumps on a device that takes no byte, and on a full disk over an older file.
TEST(DumpsDeathTest, WriteFailureIsFatalAndKeepsTheOldFile) {
  const Matrix m = counting_matrix(2);
  const double v[1] = {1.0};
  // Each writer is wrapped with a fixed small input, so the loops below can drive all three
  // through the same path.
  const std::vector<std::function<void(const char*)>> dumps = {
      [&](const char* path) { output_matrix(m.pointers.data(), 2, 2, path); },
      [&](const char* path) { output_vector(v, 1, 1, path); },
      [&](const char* path) { output_vvector({{1.0}, {2.0}}, path); },
  };
  for (const auto& dump : dumps) {
    // /dev/full opens, but every write to it fails with ENOSPC; this failure ends with status 255,
    // not the status 1 of a file that cannot be created.
    EXPECT_FATAL(dump("/dev/full"), 255,
                 "\nERROR  durezuzir : cvutil : line 1700 : \n"
                 "Failed to write output file \"/dev/full\": No space left on device\n");
  }
  ScopedTmpfs disk;
  CV_REQUIRE_TMPFS(disk);
  const std::string path = disk.file("dump.txt");
  // The old file is written before fill takes the remaining space, so each dump has to replace an
  // existing file on a disk with no room left.
  write_file(path, "old\n");
  ASSERT_TRUE(disk.fill());
  for (const auto& dump : dumps) {
    // The expected message is given only as far as the path.
    EXPECT_FATAL(dump(path.c_str()), 255, "line 1700 : \nFailed to write output file \"" + path);
    EXPECT_EQ(read_file(path), "old\n");
    // Only the filler and the old file remain, so no partly written file from a dump is left in
    // the folder.
    EXPECT_EQ(disk.names(), (std::set<std::string>{kTmpfsFillerName, "dump.txt"}));
  }
}

}  // namespace
