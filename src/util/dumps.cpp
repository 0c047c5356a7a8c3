#include "util/dumps.h"

#include <cstdio>
#include <string>

#include "util/fatal.h"
#include "util/output_file.h"
#include "util/text_format.h"

using namespace durezuzir;

namespace {

// Places of a dump whose file failed after it opened (status 255).
constexpr OutputFilePlaces kDumpOutputPlaces = {place::kDumpWriteFailed, place::kDumpRenameFailed,
                                                 place::kDumpTempFailed};

// Opens a dump's file; one that cannot be created ends the process at the dump's place.
OutputFile create_file(const char* path, const FatalPlace& place) {
  OutputFile file(kDumpOutputPlaces);
  if (!file.open(path)) fatal_error(place, strprintf("Failed to create file %s\n", path));
  return file;
}

// One block of the matrix: columns first to first + count - 1, every row. A header of eight
// blanks over the row numbers, then the column numbers; each row its number, four blanks, then
// the block's values.
void write_matrix_block(FILE* file, const double* const* m, int n, int first, int count) {
  std::fprintf(file, "%8s", "");
  for (int c = first; c < first + count; c++) std::fprintf(file, "%13d", c);
  std::fputc('\n', file);
  for (int i = 0; i < n; i++) {
    std::fprintf(file, "%7d    ", i);
    for (int c = first; c < first + count; c++) std::fprintf(file, "%13.8f", m[i][c]);
    std::fputc('\n', file);
  }
}

}  // namespace

void output_matrix(const double* const* m, int n, int ncols, const char* path) {
  OutputFile out = create_file(path, place::kMatrixDumpCreate);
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
  OutputFile out = create_file(path, place::kVectorDumpCreate);
  FILE* file = out.get();
  if (per_line < 1) per_line = 1;
  for (int i = 0; i < n; i++) {
    std::fprintf(file, "%14.7f", v[i]);  // values side by side
    if ((i + 1) % per_line == 0) std::fputc('\n', file);
  }
  std::fputc('\n', file);
  out.commit();
}

void output_vvector(std::vector<std::vector<double>> columns, const char* path) {
  OutputFile out = create_file(path, place::kColumnsDumpCreate);
  FILE* file = out.get();
  const size_t rows = columns.empty() ? 0 : columns.front().size();
  std::printf("ncols = %d\n", static_cast<int>(columns.size()));
  std::fflush(stdout);
  std::printf("nrows = %d\n", static_cast<int>(rows));
  std::fflush(stdout);
  for (size_t r = 0; r < rows; r++) {
    for (const auto& column : columns) {
      // A blank and the value per column; a missing value is as wide, all blanks.
      if (r < column.size()) {
        std::fprintf(file, " %14.7f", column[r]);
      } else {
        std::fputs("               ", file);
      }
    }
    std::fputc('\n', file);
  }
  out.commit();
}
