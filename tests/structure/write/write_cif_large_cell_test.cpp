// CIF writers on cells large enough for their rows to be formatted on several threads: the rows
// equal the printf rows in atom order whatever the threads, and a bad atom type stops the writer
// at the first such atom, leaving the old file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cell_fixture.h"
#include "death.h"
#include "fileio.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"
#include "util/parallel.h"
#include "write/ordered_rows.h"

using namespace durezuzir;

namespace {

const char* const kLastHeaderLine = "_atom_site_occupancy\n";

// Molecules of sizes that put chunk bounds inside molecules and at the start of one (item 8192,
// after an empty molecule), with more empty molecules among them: about 45000 atoms.
struct LargeCell {
  std::vector<int> natoms;
  std::vector<std::vector<int>> atypes;
  std::vector<std::vector<double>> x;
};

// Mostly ordinary fractional values, with the values that leave the integer path (huge ones,
// which also outgrow a chunk's usual text, exact ties), signs of zero and non-finite values.
double coordinate(std::mt19937_64& rng, size_t i) {
  static const double kOdd[] = {-0.0,
                                1e300,
                                -1.7976931348623157e308,
                                std::ldexp(1.0, -7),
                                std::numeric_limits<double>::quiet_NaN(),
                                -std::numeric_limits<double>::infinity(),
                                -4e-7,
                                123456789.5};
  if (i % 97 == 0) return kOdd[(i / 97) % (sizeof kOdd / sizeof kOdd[0])];
  return std::uniform_real_distribution<double>(-0.2, 1.2)(rng);
}

constexpr int kSizes[] = {0, 1, 7, 8184, 0, 3, 250, 0, 12000, 5, 16384, 2, 8191};
constexpr size_t kLargeCellAtoms = 45027;
static_assert(8192 % kRowChunkItems == 0, "a chunk starts where molecule 5 does");
static_assert(kLargeCellAtoms > kMinParallelRowItems + kRowChunkItems, "rows on several threads");

LargeCell large_cell() {
  static const int kTypes[] = {1, 6, 8, 17, 0, 103, 26};
  LargeCell cell;
  std::mt19937_64 rng(11);
  size_t atom = 0;
  for (int size : kSizes) {
    cell.natoms.push_back(size);
    cell.atypes.emplace_back();
    cell.x.emplace_back();
    for (int j = 0; j < size; j++, atom++) {
      cell.atypes.back().push_back(kTypes[atom % 7]);
      for (int d = 0; d < 3; d++) cell.x.back().push_back(coordinate(rng, 3 * atom + d));
    }
  }
  EXPECT_EQ(atom, kLargeCellAtoms);
  return cell;
}

// The atom rows as printf gives them, numbered from 1 through the molecules.
std::string printf_rows(const FileIO& io, const LargeCell& cell) {
  std::string rows;
  char symbol[3];
  char row[1400];
  int label = 0;
  for (size_t m = 0; m < cell.natoms.size(); m++) {
    for (int j = 0; j < cell.natoms[m]; j++) {
      io.find_element_name_from_index(cell.atypes[m][j], symbol);
      const std::string name = symbol + std::to_string(++label);
      const double* x = &cell.x[m][3 * static_cast<size_t>(j)];
      std::snprintf(row, sizeof row, "%-5s %2s %10.6f %10.6f %10.6f  0.00000  Uiso   1.00\n",
                    name.c_str(), symbol, x[0], x[1], x[2]);
      rows += row;
    }
  }
  return rows;
}

// What follows the header of a written CIF file.
std::string rows_of_file(const std::string& path) {
  const std::string text = read_file(path);
  const size_t end = text.find(kLastHeaderLine);
  EXPECT_NE(end, std::string::npos);
  return end == std::string::npos ? text : text.substr(end + std::string(kLastHeaderLine).size());
}

class LargeCellWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    set_cell(io_, 10, 11, 12, 90, 95.5, 120);
    for (std::vector<int>& t : cell_.atypes) atype_rows_.push_back(t.data());
    for (std::vector<double>& x : cell_.x) x_rows_.push_back(x.data());
  }
  void TearDown() override { limit_worker_threads(0); }

  void write_unit_cell(const std::string& path) {
    io_.write_unitcell_cif(path.c_str(), static_cast<int>(cell_.natoms.size()), cell_.natoms.data(),
                           atype_rows_.data(), x_rows_.data());
  }

  FileIO io_;
  LargeCell cell_ = large_cell();
  std::vector<int*> atype_rows_;
  std::vector<double*> x_rows_;
};

TEST_F(LargeCellWriter, RowsEqualThePrintfRowsInAtomOrderWhateverTheThreads) {
  TempDir dir;
  const std::string expected = printf_rows(io_, cell_);
  // The whole structure's writer takes the same atoms as one run.
  for (size_t m = 0; m < cell_.natoms.size(); m++) {
    io_.cif_atypes.insert(io_.cif_atypes.end(), cell_.atypes[m].begin(), cell_.atypes[m].end());
    io_.cif_x_s.insert(io_.cif_x_s.end(), cell_.x[m].begin(), cell_.x[m].end());
  }
  io_.natoms_cif = static_cast<int>(io_.cif_atypes.size());
  io_.cif_x = io_.cif_x_s;
  for (int threads : {1, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    limit_worker_threads(threads);
    write_unit_cell(dir.file("cell.cif"));
    io_.write_data_cif(dir.file("whole_fract.cif").c_str(), true);
    io_.write_data_cif(dir.file("whole_cartn.cif").c_str(), false);
    for (const char* name : {"cell.cif", "whole_fract.cif", "whole_cartn.cif"}) {
      SCOPED_TRACE(name);
      // Compared as a flag: a failure would print megabytes.
      EXPECT_TRUE(rows_of_file(dir.file(name)) == expected);
    }
  }
}

TEST_F(LargeCellWriter, BadAtomTypesStopAtTheFirstAndKeepTheOldFile) {
  TempDir dir;
  const std::string path = dir.file("cell.cif");
  write_file(path, "old\n");
  // Atom index 20000 (molecule 8 starts at 8445) and a later one, in later chunks.
  cell_.atypes[8][20000 - 8445] = -3;
  cell_.atypes[10][100] = 200;
  limit_worker_threads(4);
  EXPECT_FATAL(write_unit_cell(path), 255,
               "Element index -3 is outside the element table \\(0 to 103\\)");
  EXPECT_EQ(read_file(path), "old\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

// Rows written past the stream's buffer still stop the writer when the device or the disk is
// full, naming the file, and leave the old file whole.
TEST_F(LargeCellWriter, AFullDeviceOrDiskStopsTheWriterNamingTheFile) {
  limit_worker_threads(4);
  EXPECT_FATAL(write_unit_cell("/dev/full"), 255,
               "Failed to write output file \"/dev/full\": No space left on device");
  ScopedTmpfs disk("size=1m");
  CV_REQUIRE_TMPFS(disk);
  const std::string path = disk.file("cell.cif");
  write_file(path, "old\n");
  EXPECT_FATAL(write_unit_cell(path), 255,
               "Failed to write output file \"" + path + "\": No space left on device");
  EXPECT_EQ(read_file(path), "old\n");
  EXPECT_EQ(disk.names(), std::set<std::string>{"cell.cif"});
}

}  // namespace
