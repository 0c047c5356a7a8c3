// XYZ and MDL mol (V2000, atoms only) writers; both overloads of a format write identical files.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "fileio.h"
#include "util/fatal.h"
#include "util/text_format.h"
#include "util/vector_matrix.h"
#include "write/fixed_format.h"
#include "write/open_output.h"
#include "write/row_buffer.h"

using namespace durezuzir;

namespace {

// Longest atom line: symbol, three fixed fields of any finite double, the fixed fields after.
constexpr size_t kAtomLineRoom = 3 * kFixedFieldRoom + 64;
// Longest counts line: a count of any int and the fixed fields after it.
constexpr size_t kCountsLineRoom = 64;

// V2000 fields are read by their columns: the atom count has three, each coordinate of an atom
// line nine with four decimals. A wider value shifts every column after it, so other readers see
// another count or garbled atoms.
constexpr int kMolMaxAtoms = 999;
constexpr int kMolCoordinateWidth = 9;
constexpr int kMolCoordinateDecimals = 4;
// Coordinates in angstrom between these print in nine columns whatever their rounding; only
// values beyond them need the exact width.
constexpr double kMolSafeLowest = -999.9999;
constexpr double kMolSafeHighest = 9999.9999;

// One XYZ atom line: symbol(2, right) x y z (14.10); finite lines are formatted here for speed
// with the bytes of the printf line exactly.
void put_xyz_atom_line(RowBuffer& rows, const char* symbol, const double* xi) {
  char* p = rows.room(kAtomLineRoom);
  if (!all_finite(xi, 3)) {
    const int length = std::snprintf(p, kAtomLineRoom, "%2s %14.10f %14.10f %14.10f\n", symbol,
                                     xi[0], xi[1], xi[2]);
    rows.advance(p + length);
    return;
  }
  p = put_text(p, symbol, 2, false);
  for (int k = 0; k < 3; k++) {
    *p++ = ' ';
    p = put_fixed<10>(p, xi[k], 14);
  }
  *p++ = '\n';
  rows.advance(p);
}

// One mol atom line: x y z (blank + 9.4) blank symbol(2, left) then ten "  0" fields; finite
// lines are formatted here for speed with the bytes of the printf line exactly.
void put_mol_atom_line(RowBuffer& rows, const char* symbol, const double* xi) {
  static const char kZeroFields[] = "  0  0  0  0  0  0  0  0  0  0\n";
  char* p = rows.room(kAtomLineRoom);
  if (!all_finite(xi, 3)) {
    const int length = std::snprintf(p, kAtomLineRoom, " %9.4f %9.4f %9.4f %-2s%s", xi[0], xi[1],
                                     xi[2], symbol, kZeroFields);
    rows.advance(p + length);
    return;
  }
  for (int k = 0; k < 3; k++) {
    *p++ = ' ';
    p = put_fixed<4>(p, xi[k], 9);
  }
  *p++ = ' ';
  p = put_text(p, symbol, 2, true);
  std::memcpy(p, kZeroFields, sizeof kZeroFields - 1);
  rows.advance(p + (sizeof kZeroFields - 1));
}

// XYZ lines: count, fixed comment, one line per atom.
void write_xyz_body(FileIO& io, FILE* fp, int natoms, const int* atypes, const double* x) {
  RowBuffer rows(fp);
  char* p = rows.room(kCountsLineRoom);
  rows.advance(p + std::snprintf(p, kCountsLineRoom, "%d\nmol xyz file\n", natoms));
  char symbol[3];
  for (int i = 0; i < natoms; i++) {
    io.find_element_name_from_index(atypes[i], symbol);
    put_xyz_atom_line(rows, symbol, x + 3 * static_cast<size_t>(i));
  }
  rows.drain();
}

// Mol lines: name, program and empty comment lines; counts line (count(3), nine "  0" fields,
// "999" property lines, V2000); one atom line per atom; end line (no bond block).
void write_mol_body(FileIO& io, FILE* fp, int natoms, const int* atypes, const double* x) {
  RowBuffer rows(fp);
  rows.put("Molecule\nCreated by CIRVA\n\n");
  char* p = rows.room(kCountsLineRoom);
  rows.advance(p + std::snprintf(p, kCountsLineRoom, "%3d  0  0  0  0  0  0  0  0  0999 V2000\n",
                                 natoms));
  char symbol[3];
  for (int i = 0; i < natoms; i++) {
    io.find_element_name_from_index(atypes[i], symbol);
    put_mol_atom_line(rows, symbol, x + 3 * static_cast<size_t>(i));
  }
  rows.put("M  END\n");
  rows.drain();
}

// Whether v prints in the nine columns of a V2000 coordinate. A value that is not a number
// prints as "nan" or "inf" in them and is taken as it is.
bool fits_mol_coordinate(double v) {
  if (v >= kMolSafeLowest && v <= kMolSafeHighest) return true;
  if (!std::isfinite(v)) return true;
  return fixed_length<kMolCoordinateDecimals>(v) <= kMolCoordinateWidth;
}

// Fatal for atoms that a V2000 file cannot hold, before anything of path is written, so that no
// unreadable file appears (the files written before stay). XYZ files have no such limit.
void check_mol_limits(const char* path, int natoms, const double* x) {
  if (natoms > kMolMaxAtoms)
    fatal_error(place::kMolV2000TooManyAtoms,
                strprintf("The molecule of mol file \"%s\" has %d atoms, more than the %d that "
                          "the counts line of a V2000 file holds; XYZ files (xyzsplit) have no "
                          "such limit\n",
                          path, natoms, kMolMaxAtoms));
  const size_t ncoords = natoms > 0 ? 3 * static_cast<size_t>(natoms) : 0;
  for (size_t k = 0; k < ncoords; k++) {
    if (!fits_mol_coordinate(x[k]))
      fatal_error(place::kMolV2000WideCoordinate,
                  strprintf("Atom %zu of the molecule of mol file \"%s\" has the coordinate %c = "
                            "%.10g, which takes %d columns with %d decimals, more than the %d of "
                            "a V2000 atom line (-999.9999 to 9999.9999 angstrom); XYZ files "
                            "(xyzsplit) have no such limit\n",
                            k / 3 + 1, path, "xyz"[k % 3], x[k],
                            fixed_length<kMolCoordinateDecimals>(x[k]), kMolCoordinateDecimals,
                            kMolCoordinateWidth));
  }
}

using BodyWriter = void (*)(FileIO& io, FILE* fp, int natoms, const int* atypes, const double* x);

// Opens path (stopping at place with the writer's own wording), writes the body and commits.
void write_atoms_file(FileIO& io, const char* path, const FatalPlace& place, OpenFailure failure,
                      BodyWriter body, int natoms, const int* atypes, const double* x) {
  OutputFile out = open_output_file(path, place, failure);
  progress_line("Writing file \"%s\"... \n", path);
  body(io, out.get(), natoms, atypes, x);
  out.commit();
}

}  // namespace

void FileIO::write_data_xyz(const char* path) {
  write_atoms_file(*this, path, place::kXyzWholeOpen, OpenFailure::kErrorQuotedOnStderr,
                   write_xyz_body, natoms_cif, cif_atypes.data(), cif_x.data());
}

void FileIO::write_data_xyz(const char* path, int natoms, int* atypes, double* x) {
  write_atoms_file(*this, path, place::kXyzAtomsOpen, OpenFailure::kQuotedOnStderr,
                   write_xyz_body, natoms, atypes, x);
}

void FileIO::write_data_mol(const char* path) {
  check_mol_limits(path, natoms_cif, cif_x.data());
  write_atoms_file(*this, path, place::kMolWholeOpen, OpenFailure::kQuotedOnStderr,
                   write_mol_body, natoms_cif, cif_atypes.data(), cif_x.data());
}

void FileIO::write_data_mol(const char* path, int natoms, int* atypes, double* x) {
  check_mol_limits(path, natoms, x);
  write_atoms_file(*this, path, place::kMolAtomsOpen, OpenFailure::kQuotedOnStderr,
                   write_mol_body, natoms, atypes, x);
}
