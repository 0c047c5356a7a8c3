// XYZ and MDL mol (V2000, atoms only) writers; both overloads of a format write identical files.
#include <cstdio>
#include <cstring>
#include <string>

#include "fileio.h"
#include "fixed_format.h"
#include "open_output.h"
#include "vector_matrix.h"

namespace {

// One XYZ atom line: symbol(2, right) x y z (14.10); finite lines are formatted here for speed
// with the bytes of the printf line exactly.
void put_xyz_atom_line(FILE* fp, const char* symbol, const double* xi) {
  if (!all_finite(xi, 3)) {
    std::fprintf(fp, "%2s %14.10f %14.10f %14.10f\n", symbol, xi[0], xi[1], xi[2]);
    return;
  }
  char line[3 * kFixedFieldRoom + 16];
  char* p = put_text(line, symbol, 2, false);
  for (int k = 0; k < 3; k++) {
    *p++ = ' ';
    p = put_fixed(p, xi[k], 14, 10);
  }
  *p++ = '\n';
  std::fwrite(line, 1, static_cast<size_t>(p - line), fp);
}

// One mol atom line: x y z (blank + 9.4) blank symbol(2, left) then ten "  0" fields; finite
// lines are formatted here for speed with the bytes of the printf line exactly.
void put_mol_atom_line(FILE* fp, const char* symbol, const double* xi) {
  static const char kZeroFields[] = "  0  0  0  0  0  0  0  0  0  0\n";
  if (!all_finite(xi, 3)) {
    std::fprintf(fp, " %9.4f %9.4f %9.4f %-2s%s", xi[0], xi[1], xi[2], symbol, kZeroFields);
    return;
  }
  char line[3 * kFixedFieldRoom + 64];
  char* p = line;
  for (int k = 0; k < 3; k++) {
    *p++ = ' ';
    p = put_fixed(p, xi[k], 9, 4);
  }
  *p++ = ' ';
  p = put_text(p, symbol, 2, true);
  std::memcpy(p, kZeroFields, sizeof kZeroFields - 1);
  p += sizeof kZeroFields - 1;
  std::fwrite(line, 1, static_cast<size_t>(p - line), fp);
}

// XYZ lines: count, fixed comment, one line per atom.
void write_xyz_body(FileIO& io, FILE* fp, int natoms, const int* atypes, const double* x) {
  std::fprintf(fp, "%d\nmol xyz file\n", natoms);
  char symbol[3];
  for (int i = 0; i < natoms; i++) {
    io.find_element_name_from_index(atypes[i], symbol);
    put_xyz_atom_line(fp, symbol, x + 3 * static_cast<size_t>(i));
  }
}

// Mol lines: name, program and empty comment lines; counts line (count(3), nine "  0" fields,
// "999" property lines, V2000); one atom line per atom; end line (no bond block).
void write_mol_body(FileIO& io, FILE* fp, int natoms, const int* atypes, const double* x) {
  std::fputs("Molecule\nCreated by CIRVA\n\n", fp);
  std::fprintf(fp, "%3d  0  0  0  0  0  0  0  0  0999 V2000\n", natoms);
  char symbol[3];
  for (int i = 0; i < natoms; i++) {
    io.find_element_name_from_index(atypes[i], symbol);
    put_mol_atom_line(fp, symbol, x + 3 * static_cast<size_t>(i));
  }
  std::fputs("M  END\n", fp);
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
  write_atoms_file(*this, path, place::kMolWholeOpen, OpenFailure::kQuotedOnStderr,
                   write_mol_body, natoms_cif, cif_atypes.data(), cif_x.data());
}

void FileIO::write_data_mol(const char* path, int natoms, int* atypes, double* x) {
  write_atoms_file(*this, path, place::kMolAtomsOpen, OpenFailure::kQuotedOnStderr,
                   write_mol_body, natoms, atypes, x);
}
