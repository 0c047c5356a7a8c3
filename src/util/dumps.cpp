#include "dumps.h"

#include <cstdio>
#include <string>

#include "fatal.h"
#include "output_file.h"
#include "text_format.h"

namespace {

// Fatal places of the three dumps.
constexpr int kMatrixPlace = 1563;
constexpr int kVectorPlace = 1629;
constexpr int kColumnsPlace = 1655;
// A dump that cannot create its file ends the process with status 1, not 255.
constexpr int kCreateFailedStatus = 1;
// Places of a dump whose file failed after it opened (status 255).
constexpr OutputFilePlaces kDumpOutputPlaces = {place::kDumpWriteFailed, place::kDumpRenameFailed,
                                                 place::kDumpTempFailed};

const char* const kCreateFailedFormat = "Failed to create file %s\n";

// Matrix block header: eight blanks over the row numbers, then column numbers.
const char* const kMatrixHeaderLeadFormat = "%8s";
const char* const kMatrixColumnNumberFormat = "%13d";
// Matrix row: row number, four blanks, then the block's values.
const char* const kMatrixRowNumberFormat = "%7d    ";
const char* const kMatrixValueFormat = "%13.8f";
// Vector: values side by side.
const char* const kVectorValueFormat = "%14.7f";
// Column table: a blank and the value, per column; a missing value is as wide, all blanks.
const char* const kColumnValueFormat = " %14.7f";
const char* const kColumnMissingValue = "               ";
// Sizes of the column table, on standard output.
const char* const kColumnCountFormat = "ncols = %d\n";
const char* const kRowCountFormat = "nrows = %d\n";

OutputFile create_file(const char* path, int place) {
  OutputFile file(kDumpOutputPlaces);
  if (!file.open(path)) {
    fatal_error("cvutil", place, kCreateFailedStatus, strprintf(kCreateFailedFormat, path));
  }
  return file;
}

// One block of the matrix: columns first to first + count - 1, every row.
void write_matrix_block(FILE* file, const double* const* m, int n, int first, int count) {
  std::fprintf(file, kMatrixHeaderLeadFormat, "");
  for (int c = first; c < first + count; c++) std::fprintf(file, kMatrixColumnNumberFormat, c);
  std::fputc('\n', file);
  for (int i = 0; i < n; i++) {
    std::fprintf(file, kMatrixRowNumberFormat, i);
    for (int c = first; c < first + count; c++) std::fprintf(file, kMatrixValueFormat, m[i][c]);
    std::fputc('\n', file);
  }
}

}  // namespace

void output_matrix(const double* const* m, int n, int ncols, const char* path) {
  OutputFile out = create_file(path, kMatrixPlace);
  FILE* file = out.get();
  if (ncols < 1) ncols = 1;
  if (n < 0) n = 0;
  const int blocks = n / ncols;
  const int remainder = n % ncols;
  int column = 0;
  for (int b = 0; b < blocks; b++, column += ncols) write_matrix_block(file, m, n, column, ncols);
  if (remainder != 0) write_matrix_block(file, m, n, column, remainder);
  out.commit();
}

void output_vector(const double* v, int n, int per_line, const char* path) {
  OutputFile out = create_file(path, kVectorPlace);
  FILE* file = out.get();
  if (per_line < 1) per_line = 1;
  for (int i = 0; i < n; i++) {
    std::fprintf(file, kVectorValueFormat, v[i]);
    if ((i + 1) % per_line == 0) std::fputc('\n', file);
  }
  std::fputc('\n', file);
  out.commit();
}

void output_vvector(std::vector<std::vector<double>> columns, const char* path) {
  OutputFile out = create_file(path, kColumnsPlace);
  FILE* file = out.get();
  const size_t rows = columns.empty() ? 0 : columns.front().size();
  std::printf(kColumnCountFormat, static_cast<int>(columns.size()));
  std::fflush(stdout);
  std::printf(kRowCountFormat, static_cast<int>(rows));
  std::fflush(stdout);
  for (size_t r = 0; r < rows; r++) {
    for (const auto& column : columns) {
      if (r < column.size()) {
        std::fprintf(file, kColumnValueFormat, column[r]);
      } else {
        std::fputs(kColumnMissingValue, file);
      }
    }
    std::fputc('\n', file);
  }
  out.commit();
}
