// Pieces shared by the quantum-chemistry input writers: opening, verbatim text, atom lines.
#include <cstdio>
#include <string>

#include "fileio.h"
#include "write/open_output.h"
#include "write/qc_input.h"

using namespace durezuzir;

namespace durezuzir {

OutputFile open_qc_input(const char* path, const FatalPlace& place) {
  return open_output_file(path, place, OpenFailure::kBareOnStderr);
}

void write_qc_verbatim(FILE* fp, const std::string& text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), fp);
}

}  // namespace durezuzir

void FileIO::write_qc_atom_lines(FILE* fp, int natoms, const int* atypes, const double* x) {
  for (int i = 0; i < natoms; i++) {
    char symbol[3];
    find_element_name_from_index(atypes[i], symbol);  // fatal for an index outside the table
    const double* xi = x + 3 * static_cast<size_t>(i);
    // Symbol left-aligned in two columns, then x, y, z in nine columns with four decimals.
    std::fprintf(fp, "%-2s %9.4f %9.4f %9.4f\n", symbol, xi[0], xi[1], xi[2]);
  }
}
