// CIF writers: every CIF file written describes the structure in space group P1 with one explicit
// atom-site loop; the header and the atom row below are shared by all of them.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "cif_atom_row.h"
#include "cif_block_name.h"
#include "fileio.h"
#include "fixed_format.h"
#include "open_output.h"
#include "text_format.h"
#include "vector_matrix.h"

namespace {

// Block name of an empty identifier: the object's default identifier.
const char* const kCifDefaultBlockName = "cirva";
// White space of the C locale, which ends a CIF block name.
const char* const kCifWhiteSpace = " \t\n\v\f\r";
// Fixed P1 symmetry block, ending with the single operation.
const char* const kCifSymmetryBlock =
    "_symmetry_space_group_name_H-M    'P1'\n"
    "_symmetry_Int_Tables_number       1\n"
    "_symmetry_cell_setting            triclinic\n"
    "loop_\n"
    "_symmetry_equiv_pos_as_xyz\n"
    "  x,y,z\n";
// Tags of the six cell parameters, padded to 34 characters.
const char* const kCifCellTags[6] = {
    "_cell_length_a                    ", "_cell_length_b                    ",
    "_cell_length_c                    ", "_cell_angle_alpha                 ",
    "_cell_angle_beta                  ", "_cell_angle_gamma                 "};
// Atom-site loop header up to the coordinate tags.
const char* const kCifAtomLoopHead =
    "loop_\n"
    "_atom_site_label\n"
    "_atom_site_type_symbol\n";
const char* const kCifFractTags = "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
const char* const kCifCartnTags = "_atom_site_Cartn_x\n_atom_site_Cartn_y\n_atom_site_Cartn_z\n";
const char* const kCifAtomLoopTail =
    "_atom_site_U_iso_or_equiv\n"
    "_atom_site_adp_type\n"
    "_atom_site_occupancy\n";
// What follows the coordinates of every atom row: Uiso 0, type Uiso, occupancy 1.
const char kCifRowTail[] = "  0.00000  Uiso   1.00\n";
// Longest atom row: label, symbol, three fixed fields of any finite double, the tail.
constexpr size_t kCifRowRoom = 3 * kFixedFieldRoom + 64;
// Longest atom label: a two-letter symbol and any int.
constexpr size_t kCifLabelRoom = 16;

// yyyy-mm-dd of the local date of this moment, taken afresh on every call.
std::string creation_date() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return strprintf("%4d-%02d-%02d", 0, 0, 0);
  return strprintf("%4d-%02d-%02d", local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
}

// Atom label: element symbol, then the number.
std::string atom_label(const char* symbol, int number) {
  return strprintf("%s%d", symbol, number);
}

// Atom row at p (room for kCifRowRoom): label(5, left) symbol(2, right) x y z (10.6), then the
// row tail; finite rows are formatted here for speed with the bytes of the printf row exactly.
char* put_cif_atom_row(char* p, const char* symbol, int label_number, const double* xyz) {
  const size_t symbol_length = std::strlen(symbol);
  char label[kCifLabelRoom];
  char* label_end = put_int(put_text(label, symbol, symbol_length, 0, true), label_number);
  if (!all_finite(xyz, 3)) {
    *label_end = '\0';
    const int length = std::snprintf(p, kCifRowRoom, "%-5s %2s %10.6f %10.6f %10.6f%s", label,
                                     symbol, xyz[0], xyz[1], xyz[2], kCifRowTail);
    return p + length;
  }
  p = put_text(p, label, static_cast<size_t>(label_end - label), 5, true);
  *p++ = ' ';
  p = put_text(p, symbol, symbol_length, 2, false);
  for (int k = 0; k < 3; k++) {
    *p++ = ' ';
    p = put_fixed(p, xyz[k], 10, 6);
  }
  std::memcpy(p, kCifRowTail, sizeof kCifRowTail - 1);
  return p + (sizeof kCifRowTail - 1);
}

// Opens a CIF output file, or stops at the writer's fatal place.
OutputFile open_cif_output(const char* path, const FatalPlace& place) {
  return open_output_file(path, place, OpenFailure::kBareOnStdout);
}

}  // namespace

std::string cif_block_name(const std::string& identifier) {
  std::string name = identifier.substr(0, identifier.find('\0'));
  for (char& c : name) {
    if (std::strchr(kCifWhiteSpace, c) != nullptr) c = '_';
  }
  return name.empty() ? kCifDefaultBlockName : name;
}

void FileIO::write_cif_header(FILE* fp, const double cell[6], bool fractional) const {
  // Tags are padded to 34 characters so that every value begins in column 35.
  std::fprintf(fp, "data_%s\n", cif_block_name(identifier).c_str());
  std::fprintf(fp, "_audit_creation_date              %s\n", creation_date().c_str());
  std::fputs("_audit_creation_method            'CIRVA'\n", fp);
  std::fputs(kCifSymmetryBlock, fp);
  for (int i = 0; i < 6; i++) std::fprintf(fp, "%s%.4f\n", kCifCellTags[i], cell[i]);
  std::fputs(kCifAtomLoopHead, fp);
  std::fputs(fractional ? kCifFractTags : kCifCartnTags, fp);
  std::fputs(kCifAtomLoopTail, fp);
}

void FileIO::write_cif_atom_row(FILE* fp, int label_number, int atype, const double* xyz) const {
  char symbol[3];
  find_element_name_from_index(atype, symbol);
  char line[kCifRowRoom];
  const char* end = put_cif_atom_row(line, symbol, label_number, xyz);
  std::fwrite(line, 1, static_cast<size_t>(end - line), fp);
}

void put_cif_atom_row(RowBuffer& rows, const FileIO& io, int label_number, int atype,
                      const double* xyz) {
  char symbol[3];
  io.find_element_name_from_index(atype, symbol);
  rows.advance(put_cif_atom_row(rows.room(kCifRowRoom), symbol, label_number, xyz));
}

void FileIO::write_data_cif(const char* path, bool fractional) {
  OutputFile out = open_cif_output(path, place::kCifWriteOpen);
  FILE* fp = out.get();
  write_cif_header(fp, cell_latt, fractional);
  const std::vector<double>& coords = fractional ? cif_x_s : cif_x;
  RowBuffer rows(fp);
  for (int i = 0; i < natoms_cif; i++) {
    put_cif_atom_row(rows, *this, i + 1, cif_atypes[static_cast<size_t>(i)],
                     &coords[3 * static_cast<size_t>(i)]);
  }
  rows.drain();
  out.commit();
}

void FileIO::write_unitcell_cif(const char* path, int nmol, int* natoms, int** atypes, double** x) {
  OutputFile out = open_cif_output(path, place::kUnitCellCifOpen);
  FILE* fp = out.get();
  write_cif_header(fp, cell_latt, true);
  RowBuffer rows(fp);
  int label_number = 0;
  for (int k = 0; k < nmol; k++) {
    for (int j = 0; j < natoms[k]; j++) {
      label_number++;
      put_cif_atom_row(rows, *this, label_number, atypes[k][j], &x[k][3 * static_cast<size_t>(j)]);
    }
  }
  rows.drain();
  out.commit();
}

void FileIO::write_cif_mol_one(FILE* fp, int label_start, int natoms, int* atypes, double* x,
                               double* shift, double divisor, int trailing) {
  for (int i = 0; i < natoms; i++) {
    char symbol[3];
    find_element_name_from_index(atypes[i], symbol);
    const std::string label = atom_label(symbol, label_start + i + 1);
    double v[3];
    for (int d = 0; d < 3; d++) v[d] = ((x[3 * i + d] + shift[d]) + 1.0) / divisor;
    // label(6, left) symbol(2, right) x y z (10.6) then the caller's trailing value
    std::fprintf(fp, "%-6s %2s %10.6f %10.6f %10.6f  %d\n", label.c_str(), symbol, v[0], v[1], v[2],
                 trailing);
  }
}
