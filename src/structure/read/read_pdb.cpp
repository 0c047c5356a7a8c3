// PDB reader: the cell from the CRYST1 line and the atoms from the ATOM lines, at fixed columns.
// Only records that begin with their name are read, so REMARK or HETATM text never becomes an atom.
// Only the first model or frame is read: a multi-model file (NMR models, trajectory frames) holds
// one structure per model, and stacked into one cell they would be atoms on top of each other.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fileio.h"
#include "read/input_checks.h"
#include "read/read_text.h"
#include "util/decimal_text.h"
#include "util/fatal.h"
#include "util/text_format.h"
#include "util/trim.h"

using namespace durezuzir;

namespace {

const char* const kAtomRecord = "ATOM";
const char* const kCellRecord = "CRYST1";
const char* const kHetatmRecord = "HETATM";
// Records that end a model (ENDMDL) or the entry, or a frame of a trajectory (END).
const char* const kEndModelRecord = "ENDMDL";
const char* const kEndRecord = "END";
// A record name fills the first six columns, padded with blanks.
constexpr size_t kRecordNameWidth = 6;

// a, b, c, alpha, beta, gamma of the CRYST1 record (PDB columns 7-15, 16-24, 25-33, 34-40, 41-47,
// 48-54).
const FixedColumns kCellFields[6] = {{7, 9}, {16, 9}, {25, 9}, {34, 7}, {41, 7}, {48, 7}};
// x, y, z of the ATOM record (PDB columns 31-38, 39-46, 47-54).
const FixedColumns kCoordFields[3] = {{31, 8}, {39, 8}, {47, 8}};
// First two characters of the atom name (PDB columns 13-14).
const FixedColumns kAtomNameElementField = {13, 2};
// Element symbol (PDB columns 77-78); the atom name decides only when this holds no known symbol.
const FixedColumns kElementSymbolField = {77, 2};

// The characters of a field that the line holds, trimmed; a field at or past the line end is empty.
std::string field_text(std::string_view line, const FixedColumns& f) {
  const std::string text = column_text(line, f);
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  c_trim(buffer.data());
  return std::string(buffer.data());
}

// A field read as a decimal number from its longest numeric prefix; 0 when there is none.
double field_number(std::string_view line, const FixedColumns& f) {
  return decimal_prefix(field_text(line, f));
}

// Element of an atom line: a known symbol in the element-symbol field decides, since atom names
// such as HG21 or HE2 begin like a metal; old files hold digits or nothing there, so the atom name
// (one-letter rule) comes next, then the symbol field by that rule; no element stops the run.
int atom_element(const FileIO& io, std::string_view line, int line_number, const char* path) {
  const std::string symbol_text = field_text(line, kElementSymbolField);
  int atype = io.find_element_index_from_name(symbol_text.c_str());
  if (atype >= 0) return atype;
  const std::string name_text = field_text(line, kAtomNameElementField);
  atype = io.find_element_index_two_then_one_letter(name_text);
  if (atype >= 0) return atype;
  atype = io.find_element_index_two_then_one_letter(symbol_text);
  if (atype >= 0) return atype;
  fatal_error(
      place::kPdbUnknownElement,
      strprintf("Unknown element in atom name \"%s\" (columns 13-14) and element symbol \"%s\" "
                "(columns 77-78) at line %d of PDB file \"%s\"\n",
                name_text.c_str(), symbol_text.c_str(), line_number, path));
}

// The record name of a line: its first six columns without the blanks (or the carriage return of
// a CR LF line) after the name.
std::string_view record_name(std::string_view line) {
  std::string_view name = line.substr(0, kRecordNameWidth);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.remove_suffix(1);
  return name;
}

bool ends_model(std::string_view line) {
  const std::string_view name = record_name(line);
  return name == kEndModelRecord || name == kEndRecord;
}

// What the lines hold: the part read ends at the first ENDMDL or END record.
struct PdbScan {
  size_t stop = 0;         // index of the first ENDMDL or END record, or the line count
  int natoms = 0;          // ATOM records before stop
  int nhetatm = 0;         // HETATM records before stop, which are not read
  int further_models = 0;  // models or frames after stop that hold ATOM records
};

PdbScan scan_pdb_lines(const std::vector<std::string_view>& lines, const char* path) {
  PdbScan scan;
  scan.stop = lines.size();
  bool model_has_atoms = false;  // in the model or frame after stop that is being scanned
  for (size_t l = 0; l < lines.size(); l++) {
    const std::string_view line = lines[l];
    reject_stray_carriage_return(line, place::kPdbStrayCr, path);
    const bool atom = starts_with(line, kAtomRecord);
    if (l < scan.stop) {
      if (atom) scan.natoms++;
      if (starts_with(line, kHetatmRecord)) scan.nhetatm++;
      if (ends_model(line)) scan.stop = l;
      continue;
    }
    model_has_atoms = model_has_atoms || atom;
    if (ends_model(line) && model_has_atoms) {
      scan.further_models++;
      model_has_atoms = false;
    }
  }
  if (model_has_atoms) scan.further_models++;  // a last frame without its END record
  return scan;
}

// Fatal when no atom is read: an empty structure would give an empty CIF file without a word.
void check_atoms_read(const PdbScan& scan, const char* path) {
  if (scan.natoms > 0) return;
  if (scan.further_models > 0)
    fatal_error(place::kPdbNoAtomInFirstModel,
                strprintf("No ATOM record before the first ENDMDL or END record (line %zu) of PDB "
                          "file \"%s\": only the first model or frame is read, and HETATM records "
                          "are not read\n",
                          scan.stop + 1, path));
  fatal_error(place::kPdbNoAtomRecord,
              strprintf("No ATOM record in PDB file \"%s\": atoms are read from ATOM records only; "
                        "HETATM records (%d here) are not read\n",
                        path, scan.nhetatm));
}

// The run goes on with the atoms read, but says what it left out.
void warn_records_not_read(const PdbScan& scan, const std::vector<std::string_view>& lines) {
  if (scan.nhetatm > 0)
    std::printf("WARNING: HETATM records not read: %d; atoms are read from ATOM records only\n",
                scan.nhetatm);
  if (scan.further_models > 0)
    std::printf("WARNING: further models or frames not read: %d; the atoms are those before the "
                "%.*s record at line %zu\n",
                scan.further_models, static_cast<int>(record_name(lines[scan.stop]).size()),
                record_name(lines[scan.stop]).data(), scan.stop + 1);
}

}  // namespace

void FileIO::read_data_pdb(const char* path) {
  InputFile file(path, place::kPdbOpen);
  print_reading_file(path);
  std::string text;
  const std::vector<std::string_view> lines = file.read_line_views(text);

  const PdbScan scan = scan_pdb_lines(lines, path);
  check_atoms_read(scan, path);
  const int natoms = scan.natoms;
  std::printf("  natoms = %d\n", natoms);

  std::vector<int> atypes(static_cast<size_t>(natoms));
  std::vector<double> x(3 * static_cast<size_t>(natoms));
  double cell[6] = {0, 0, 0, 0, 0, 0};
  bool has_cell = false;
  size_t iatom = 0;
  for (size_t l = 0; l < scan.stop; l++) {
    const std::string_view line = lines[l];
    if (starts_with(line, kCellRecord)) {
      for (int p = 0; p < 6; p++) cell[p] = field_number(line, kCellFields[p]);
      print_cell_lines(cell);
      has_cell = true;
    } else if (starts_with(line, kAtomRecord)) {
      atypes[iatom] = atom_element(*this, line, static_cast<int>(l) + 1, path);
      for (int d = 0; d < 3; d++)
        x[3 * iatom + static_cast<size_t>(d)] = field_number(line, kCoordFields[d]);
      check_coordinate_line(&x[3 * iatom], place::kPdbNotFinite, static_cast<long>(l) + 1, path);
      iatom++;
    }
  }
  warn_records_not_read(scan, lines);
  std::fflush(stdout);
  if (!has_cell)
    fatal_error(place::kPdbNoCell,
                strprintf("No CRYST1 line: the cell of PDB file \"%s\" is missing\n", path));

  for (int p = 0; p < 6; p++) cell_latt[p] = cell[p];
  cell_cell6_to_latt3x3(cell_latt, latt3x3);
  check_cell(path);

  natoms_cif = natoms;
  cif_atypes = std::move(atypes);
  cif_x = std::move(x);
  cif_x_s.assign(cif_x.size(), 0.0);
  for (size_t i = 0; i < static_cast<size_t>(natoms); i++) {
    coord_c2f(&cif_x[3 * i], &cif_x_s[3 * i]);
    if (!all_finite(&cif_x_s[3 * i], 3))
      fatal_not_finite(place::kPdbNotFinite,
                       strprintf("The fractional position of atom %zu", i + 1), path);
  }
}
