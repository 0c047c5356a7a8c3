// XYZ and MDL mol (V2000, atoms only) writers; both overloads of a format write identical files.
#include <cstdio>
#include <cstring>
#include <string>

#include "fileio.h"
#include "fixed_format.h"
#include "open_output.h"

namespace {

// Writing file "<path>"...
const char* const kWritingFileFormat = "Writing file \"%s\"... \n";

// <atom count>
const char* const kXyzCountFormat = "%d\n";
// Fixed comment line of every XYZ file.
const char* const kXyzCommentLine = "mol xyz file\n";
// symbol(2, right) x y z (14.10)
const char* const kXyzAtomFormat = "%2s %14.10f %14.10f %14.10f\n";

// Name, program and empty comment lines of the mol header.
const char* const kMolHeaderLines = "Molecule\nCreated by CIRVA\n\n";
// count(3) then nine "  0" fields, "999" property lines, V2000
const char* const kMolCountsFormat = "%3d  0  0  0  0  0  0  0  0  0999 V2000\n";
// x y z (blank + 9.4) blank symbol(2, left) then ten "  0" fields
const char* const kMolAtomFormat = " %9.4f %9.4f %9.4f %-2s  0  0  0  0  0  0  0  0  0  0\n";
const char* const kMolEndLine = "M  END\n";

// Open failure of the whole-structure XYZ writer, worded unlike the others.
const char* const kOpenFailedErrorFormat = "ERROR: Failed to open output file \"%s\"\n";

const int kPlaceXyzWhole = 780;
const int kPlaceXyzAtoms = 810;
const int kPlaceMolWhole = 840;
const int kPlaceMolAtoms = 874;

// Opens an output file, or stops at the writer's fatal place with its message on standard error.
OutputFile open_output(const char* path, int place, const char* message_format) {
  return open_output_file(path, place, message_format, FailureStream::kStderr, kWritingFileFormat);
}

// One line of kXyzAtomFormat, formatted here for speed (the bytes of the format exactly).
void put_xyz_atom_line(FILE* fp, const char* symbol, const double* xi) {
  if (!all_finite3(xi)) {
    std::fprintf(fp, kXyzAtomFormat, symbol, xi[0], xi[1], xi[2]);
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

// One line of kMolAtomFormat, formatted here for speed (the bytes of the format exactly).
void put_mol_atom_line(FILE* fp, const char* symbol, const double* xi) {
  if (!all_finite3(xi)) {
    std::fprintf(fp, kMolAtomFormat, xi[0], xi[1], xi[2], symbol);
    return;
  }
  static const char kZeroFields[] = "  0  0  0  0  0  0  0  0  0  0\n";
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

// XYZ lines: count, comment, one line per atom.
void write_xyz_body(FileIO& io, FILE* fp, int natoms, const int* atypes, const double* x) {
  std::fprintf(fp, kXyzCountFormat, natoms);
  std::fputs(kXyzCommentLine, fp);
  char symbol[3];
  for (int i = 0; i < natoms; i++) {
    io.find_element_name_from_index(atypes[i], symbol);
    put_xyz_atom_line(fp, symbol, x + 3 * static_cast<size_t>(i));
  }
}

// Mol lines: header, counts line, one atom line per atom, end line (no bond block).
void write_mol_body(FileIO& io, FILE* fp, int natoms, const int* atypes, const double* x) {
  std::fputs(kMolHeaderLines, fp);
  std::fprintf(fp, kMolCountsFormat, natoms);
  char symbol[3];
  for (int i = 0; i < natoms; i++) {
    io.find_element_name_from_index(atypes[i], symbol);
    put_mol_atom_line(fp, symbol, x + 3 * static_cast<size_t>(i));
  }
  std::fputs(kMolEndLine, fp);
}

}  // namespace

void FileIO::write_data_xyz(const char* path) {
  OutputFile out = open_output(path, kPlaceXyzWhole, kOpenFailedErrorFormat);
  write_xyz_body(*this, out.get(), natoms_cif, cif_atypes.data(), cif_x.data());
  out.commit();
}

void FileIO::write_data_xyz(const char* path, int natoms, int* atypes, double* x) {
  OutputFile out = open_output(path, kPlaceXyzAtoms, kFailedToOpenQuotedFormat);
  write_xyz_body(*this, out.get(), natoms, atypes, x);
  out.commit();
}

void FileIO::write_data_mol(const char* path) {
  OutputFile out = open_output(path, kPlaceMolWhole, kFailedToOpenQuotedFormat);
  write_mol_body(*this, out.get(), natoms_cif, cif_atypes.data(), cif_x.data());
  out.commit();
}

void FileIO::write_data_mol(const char* path, int natoms, int* atypes, double* x) {
  OutputFile out = open_output(path, kPlaceMolAtoms, kFailedToOpenQuotedFormat);
  write_mol_body(*this, out.get(), natoms, atypes, x);
  out.commit();
}
