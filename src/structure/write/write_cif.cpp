// CIF writers: every CIF file written describes the structure in space group P1 with one explicit
// atom-site loop; the header and the atom row below are shared by all of them.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "cif_block_name.h"
#include "fileio.h"
#include "fixed_format.h"
#include "open_output.h"
#include "text_format.h"

namespace {

// Tags of the header are padded to 34 characters so that every value begins in column 35.
// data_<block name>
const char* const kCifDataLineFormat = "data_%s\n";
// Block name of an empty identifier: the object's default identifier.
const char* const kCifDefaultBlockName = "cirva";
// White space of the C locale, which ends a CIF block name.
const char* const kCifWhiteSpace = " \t\n\v\f\r";
// _audit_creation_date              <yyyy-mm-dd>
const char* const kCifDateLineFormat = "_audit_creation_date              %s\n";
// yyyy-mm-dd of the local date
const char* const kCifDateFormat = "%4d-%02d-%02d";
// _audit_creation_method            '<product>'
const char* const kCifMethodLineFormat = "_audit_creation_method            '%s'\n";
// Product word written as the creation method.
const char* const kCifProductWord = "CIRVA";
// Fixed P1 symmetry block, ending with the single operation.
const char* const kCifSymmetryBlock =
    "_symmetry_space_group_name_H-M    'P1'\n"
    "_symmetry_Int_Tables_number       1\n"
    "_symmetry_cell_setting            triclinic\n"
    "loop_\n"
    "_symmetry_equiv_pos_as_xyz\n"
    "  x,y,z\n";
// _cell_length_a ... _cell_angle_gamma, value with four decimals from column 35
const char* const kCifCellLineFormats[6] = {
    "_cell_length_a                    %.4f\n", "_cell_length_b                    %.4f\n",
    "_cell_length_c                    %.4f\n", "_cell_angle_alpha                 %.4f\n",
    "_cell_angle_beta                  %.4f\n", "_cell_angle_gamma                 %.4f\n"};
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
// <symbol><number>
const char* const kCifLabelFormat = "%s%d";
// label(5, left) symbol(2, right) x y z (10.6) then Uiso 0, type Uiso, occupancy 1
const char* const kCifAtomRowFormat = "%-5s %2s %10.6f %10.6f %10.6f  0.00000  Uiso   1.00\n";
// label(6, left) symbol(2, right) x y z (10.6) then the caller's trailing value
const char* const kCifMolOneRowFormat = "%-6s %2s %10.6f %10.6f %10.6f  %d\n";

const int kPlaceWriteDataCif = 3841;
const int kPlaceWriteUnitcellCif = 1136;

// Local calendar date of this moment, taken afresh on every call.
std::string creation_date() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return strprintf(kCifDateFormat, 0, 0, 0);
  return strprintf(kCifDateFormat, local->tm_year + 1900, local->tm_mon + 1, local->tm_mday);
}

// Opens a CIF output file, or stops at the writer's fatal place.
OutputFile open_cif_output(const char* path, int place) {
  return open_output_file(path, place, kFailedToOpenFormat, FailureStream::kStdout);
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
  std::fprintf(fp, kCifDataLineFormat, cif_block_name(identifier).c_str());
  std::fprintf(fp, kCifDateLineFormat, creation_date().c_str());
  std::fprintf(fp, kCifMethodLineFormat, kCifProductWord);
  std::fputs(kCifSymmetryBlock, fp);
  for (int i = 0; i < 6; i++) std::fprintf(fp, kCifCellLineFormats[i], cell[i]);
  std::fputs(kCifAtomLoopHead, fp);
  std::fputs(fractional ? kCifFractTags : kCifCartnTags, fp);
  std::fputs(kCifAtomLoopTail, fp);
}

void FileIO::write_cif_atom_row(FILE* fp, int label_number, int atype, const double* xyz) const {
  char symbol[3];
  find_element_name_from_index(atype, symbol);
  if (!all_finite3(xyz)) {
    const std::string label = strprintf(kCifLabelFormat, symbol, label_number);
    std::fprintf(fp, kCifAtomRowFormat, label.c_str(), symbol, xyz[0], xyz[1], xyz[2]);
    return;
  }
  // The bytes of kCifAtomRowFormat with the label of kCifLabelFormat, formatted here for speed.
  static const char kRowTail[] = "  0.00000  Uiso   1.00\n";
  char label[16];
  *put_int(put_text(label, symbol, 0, true), label_number) = '\0';
  char line[3 * kFixedFieldRoom + 64];
  char* p = put_text(line, label, 5, true);
  *p++ = ' ';
  p = put_text(p, symbol, 2, false);
  for (int k = 0; k < 3; k++) {
    *p++ = ' ';
    p = put_fixed(p, xyz[k], 10, 6);
  }
  std::memcpy(p, kRowTail, sizeof kRowTail - 1);
  p += sizeof kRowTail - 1;
  std::fwrite(line, 1, static_cast<size_t>(p - line), fp);
}

void FileIO::write_data_cif(const char* path, bool fractional) {
  OutputFile out = open_cif_output(path, kPlaceWriteDataCif);
  FILE* fp = out.get();
  write_cif_header(fp, cell_latt, fractional);
  const std::vector<double>& coords = fractional ? cif_x_s : cif_x;
  for (int i = 0; i < natoms_cif; i++) {
    write_cif_atom_row(fp, i + 1, cif_atypes[static_cast<size_t>(i)],
                       &coords[3 * static_cast<size_t>(i)]);
  }
  out.commit();
}

void FileIO::write_unitcell_cif(const char* path, int nmol, int* natoms, int** atypes, double** x) {
  OutputFile out = open_cif_output(path, kPlaceWriteUnitcellCif);
  FILE* fp = out.get();
  write_cif_header(fp, cell_latt, true);
  int label_number = 0;
  for (int k = 0; k < nmol; k++) {
    for (int j = 0; j < natoms[k]; j++) {
      label_number++;
      write_cif_atom_row(fp, label_number, atypes[k][j], &x[k][3 * static_cast<size_t>(j)]);
    }
  }
  out.commit();
}

void FileIO::write_cif_mol_one(FILE* fp, int label_start, int natoms, int* atypes, double* x,
                               double* shift, double divisor, int trailing) {
  for (int i = 0; i < natoms; i++) {
    char symbol[3];
    find_element_name_from_index(atypes[i], symbol);
    const std::string label = strprintf(kCifLabelFormat, symbol, label_start + i + 1);
    double v[3];
    for (int d = 0; d < 3; d++) v[d] = ((x[3 * i + d] + shift[d]) + 1.0) / divisor;
    std::fprintf(fp, kCifMolOneRowFormat, label.c_str(), symbol, v[0], v[1], v[2], trailing);
  }
}
