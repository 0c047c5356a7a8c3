// CIF writers: every CIF file written describes the structure in space group P1 with one explicit
// atom-site loop; the header and the atom row below are shared by all of them.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "element_tables.h"
#include "fileio.h"
#include "util/text_format.h"
#include "util/vector_matrix.h"
#include "write/cif_atom_row.h"
#include "write/cif_block_name.h"
#include "write/fixed_format.h"
#include "write/open_output.h"
#include "write/ordered_rows.h"

using namespace durezuzir;

namespace {

// Block name of an empty identifier: the object's default identifier.
const char* const kCifDefaultBlockName = "cirva";
// A CIF block name is one word of printable ASCII: "!" to "~". White space would end it, and
// control characters and bytes above ASCII (UTF-8 letters) are refused by strict parsers.
constexpr unsigned char kCifNameFirst = 0x21;
constexpr unsigned char kCifNameLast = 0x7e;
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
// Longest atom number: any long long.
constexpr size_t kCifLabelRoom = 20;
// Widths of the label and symbol fields (the label is written whole when longer), and blanks for
// the most that a row pads after the label's text.
constexpr size_t kCifLabelWidth = 5;
constexpr size_t kCifSymbolWidth = 2;
const char kCifLabelBlanks[] = "        ";
static_assert(sizeof kCifLabelBlanks - 1 >= kCifLabelWidth - 1 + 1 + kCifSymbolWidth, "padding");
// Bytes of a usual atom row (a seven-digit label), for the first size of a chunk's text.
constexpr size_t kCifUsualRowBytes = 72;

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
char* format_cif_atom_row(char* p, const char* symbol, size_t symbol_length, long long number,
                          const double* xyz) {
  char* const row = p;
  for (size_t k = 0; k < symbol_length; k++) *p++ = symbol[k];
  p = std::to_chars(p, p + kCifLabelRoom, number).ptr;
  if (!(std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]))) {
    const std::string label(row, p);
    const int length = std::snprintf(row, kCifRowRoom, "%-5s %2s %10.6f %10.6f %10.6f%s",
                                     label.c_str(), symbol, xyz[0], xyz[1], xyz[2], kCifRowTail);
    return row + length;
  }
  // One store of blanks after the label: its padding, the blank after it, the symbol's padding.
  std::memcpy(p, kCifLabelBlanks, sizeof kCifLabelBlanks - 1);
  if (p < row + kCifLabelWidth) p = row + kCifLabelWidth;
  p += 1 + (symbol_length < kCifSymbolWidth ? kCifSymbolWidth - symbol_length : 0);
  for (size_t k = 0; k < symbol_length; k++) *p++ = symbol[k];
  for (int k = 0; k < 3; k++) {
    *p++ = ' ';
    p = put_fixed<6>(p, xyz[k], 10);
  }
  std::memcpy(p, kCifRowTail, sizeof kCifRowTail - 1);
  return p + (sizeof kCifRowTail - 1);
}

// Element symbols by table index, looked up before the rows are formatted, so that the row work
// on the worker threads looks nothing up.
class ElementSymbols {
 public:
  explicit ElementSymbols(const FileIO& io) {
    for (int i = 0; i < kElementRows; i++) {
      io.find_element_name_from_index(i, text_[i]);
      length_[i] = std::strlen(text_[i]);
    }
  }
  bool has(int atype) const { return has_element_row(atype); }
  const char* text(int atype) const { return text_[atype]; }
  size_t length(int atype) const { return length_[atype]; }

 private:
  char text_[kElementRows][3];
  size_t length_[kElementRows];
};

// Atoms given molecule by molecule, numbered on through the molecules.
struct AtomRuns {
  int nmol;
  const int* natoms;
  const int* const* atypes;
  const double* const* x;

  size_t count(int m) const { return natoms[m] > 0 ? static_cast<size_t>(natoms[m]) : 0; }
  size_t total() const {
    size_t n = 0;
    for (int m = 0; m < nmol; m++) n += count(m);
    return n;
  }
};

// Place of one atom in the runs: molecule, then atom within it.
struct AtomCursor {
  int mol = 0;
  size_t atom = 0;
};

// Cursor of every step-th atom (0, step, 2 * step, ...) below the total, in one pass.
std::vector<AtomCursor> cursors_every(const AtomRuns& runs, size_t step, size_t total) {
  std::vector<AtomCursor> cursors;
  cursors.reserve(chunk_count(total, step));
  size_t first = 0;  // index of the first atom of molecule m
  for (int m = 0; m < runs.nmol; m++) {
    const size_t end = first + runs.count(m);
    for (size_t item = cursors.size() * step; item < end; item += step) {
      cursors.push_back(AtomCursor{m, item - first});
    }
    first = end;
  }
  return cursors;
}

// Rows of atoms begin .. end-1, starting at the cursor of begin; returns the first atom whose
// type has no element symbol, or end.
size_t put_run_rows(const AtomRuns& runs, const ElementSymbols& symbols, AtomCursor at,
                    size_t begin, size_t end, RowText& text) {
  char* p = text.room(kCifRowRoom);
  for (size_t item = begin; item < end; item++, at.atom++) {
    while (at.atom >= runs.count(at.mol)) {
      at.mol++;
      at.atom = 0;
    }
    const int atype = runs.atypes[at.mol][at.atom];
    if (!symbols.has(atype)) {
      text.advance(p);
      return item;
    }
    p = format_cif_atom_row(p, symbols.text(atype), symbols.length(atype),
                            static_cast<long long>(item) + 1, runs.x[at.mol] + 3 * at.atom);
    text.advance(p);
    p = text.room(kCifRowRoom);
  }
  return end;
}

// Type of atom `item` of the runs.
int atom_type_at(const AtomRuns& runs, size_t item) {
  for (int m = 0; m < runs.nmol; m++) {
    if (item < runs.count(m)) return runs.atypes[m][item];
    item -= runs.count(m);
  }
  return -1;
}

// The atom rows of the runs, numbered from 1; an atom type outside the element table stops the
// writer at the element lookup's fatal place, as that lookup would for that atom.
void write_run_rows(const FileIO& io, FILE* fp, const AtomRuns& runs) {
  const ElementSymbols symbols(io);
  const size_t total = runs.total();
  const std::vector<AtomCursor> starts = cursors_every(runs, kRowChunkItems, total);
  const size_t stop = write_rows_in_order(
      fp, total, kCifUsualRowBytes, [&](size_t begin, size_t end, RowText& text) {
        return put_run_rows(runs, symbols, starts[begin / kRowChunkItems], begin, end, text);
      });
  if (stop < total) {
    char symbol[3];
    io.find_element_name_from_index(atom_type_at(runs, stop), symbol);
  }
}

// How the CIF writers word an output file that they cannot open.
constexpr OpenFailure kCifOpenFailure = OpenFailure::kBareOnStdout;

// Opens a CIF output file, or stops at the writer's fatal place.
OutputFile open_cif_output(const char* path, const FatalPlace& place) {
  return open_output_file(path, place, kCifOpenFailure);
}

}  // namespace

namespace durezuzir {

std::string cif_block_name(const std::string& identifier) {
  std::string name = identifier.substr(0, identifier.find('\0'));
  for (char& c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < kCifNameFirst || byte > kCifNameLast) c = '_';
  }
  return name.empty() ? kCifDefaultBlockName : name;
}

}  // namespace durezuzir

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
  const char* end = format_cif_atom_row(line, symbol, std::strlen(symbol), label_number, xyz);
  std::fwrite(line, 1, static_cast<size_t>(end - line), fp);
}

void durezuzir::put_cif_atom_row(RowBuffer& rows, const FileIO& io, int label_number, int atype,
                                 const double* xyz) {
  char symbol[3];
  io.find_element_name_from_index(atype, symbol);
  rows.advance(format_cif_atom_row(rows.room(kCifRowRoom), symbol, std::strlen(symbol),
                                   label_number, xyz));
}

void FileIO::check_cif_output_name(const char* path, bool unit_cell) const {
  refuse_empty_output_name(path, unit_cell ? place::kUnitCellCifOpen : place::kCifWriteOpen,
                           kCifOpenFailure);
}

void FileIO::write_data_cif(const char* path, bool fractional) {
  OutputFile out = open_cif_output(path, place::kCifWriteOpen);
  FILE* fp = out.get();
  write_cif_header(fp, cell_latt, fractional);
  const int* atypes = cif_atypes.data();
  const double* coords = fractional ? cif_x_s.data() : cif_x.data();
  write_run_rows(*this, fp, AtomRuns{1, &natoms_cif, &atypes, &coords});
  out.commit();
}

void FileIO::write_unitcell_cif(const char* path, int nmol, int* natoms, int** atypes, double** x) {
  OutputFile out = open_cif_output(path, place::kUnitCellCifOpen);
  FILE* fp = out.get();
  write_cif_header(fp, cell_latt, true);
  write_run_rows(*this, fp, AtomRuns{nmol, natoms, atypes, x});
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
