// MDL mol reader: header, counts line, then V2000 atom lines or the V3000 body.
#include "read/read_mol.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fileio.h"
#include "read/input_checks.h"
#include "read/read_text.h"
#include "util/decimal_text.h"
#include "util/fatal.h"
#include "util/text_format.h"
#include "util/trim.h"

using namespace durezuzir;

namespace {

// The counts line needs at least its atom and bond count fields, two three-column fields; a
// shorter line is fatal.
const size_t kMinCountsLength = 6;
// The chiral flag field ends at column 15, so a shorter counts line has no flag and it is not
// checked.
const size_t kChiralFlagMinLength = 15;

// Counts line: atom count, atom-list count, chiral flag.
const FixedColumns kAtomCountCols = {1, 3};
const FixedColumns kAtomListCols = {7, 3};
const FixedColumns kChiralFlagCols = {13, 3};
// V2000 atom line: x, y, z and the element symbol.
const FixedColumns kCoordCols[3] = {{1, 10}, {11, 10}, {21, 10}};
const FixedColumns kSymbolCols = {32, 3};

}  // namespace

namespace durezuzir {

// Only grows the arrays and never shrinks them, so existing molecules keep their data and a
// repeated call for the same index changes nothing.
void mol_ensure_entry(FileIO& io, int i) {
  if (i < 0) fatal_error(place::kMolNegativeIndex, strprintf("Molecule index %d is negative\n", i));
  // The arrays need i + 1 entries: for i = 2 each array must have size 3.
  const size_t need = static_cast<size_t>(i) + 1;
  if (io.mol_natoms.size() < need) io.mol_natoms.resize(need, kMolNoCounts);
  if (io.mol_atypes.size() < need) io.mol_atypes.resize(need);
  if (io.mol_x.size() < need) io.mol_x.resize(need);
  if (io.mol_x_s.size() < need) io.mol_x_s.resize(need);
}

// line_count rises only when a line was read, so error messages name the line just read.
bool read_mol_line(std::istream& in, std::string& line, long& line_count, const std::string& path) {
  if (!std::getline(in, line)) return false;
  line_count++;
  reject_stray_carriage_return(line, place::kMolStrayCr, path);
  return true;
}

// The error message uses io.mol_read_line and io.mol_read_path, so read_data_mol sets both before
// any atom is looked up.
int mol_element_index(FileIO& io, const std::string& symbol) {
  const int atype = io.find_element_index_two_then_one_letter(symbol);
  if (atype < 0)
    fatal_error(place::kMolUnknownElement,
                strprintf("Unknown element symbol \"%s\" at line %ld of file \"%s\"\n",
                          symbol.c_str(), io.mol_read_line, io.mol_read_path.c_str()));
  return atype;
}

}  // namespace durezuzir

namespace {

// V2000 atom lines: one per atom, coordinates and symbol at fixed columns.
void read_v2000_atoms(FileIO& io, std::istream& in, int i, int natoms, const char* path) {
  if (natoms < 0)
    fatal_error(
        place::kMolNegativeCount,
        strprintf("Negative atom count %d in the counts line of file \"%s\"\n", natoms, path));
  // The count has three columns, so it is at most 999.
  std::vector<int>& atypes = io.mol_atypes[static_cast<size_t>(i)];
  std::vector<double>& x = io.mol_x[static_cast<size_t>(i)];
  // The arrays are reset to natoms zeroed entries, three coordinates per atom, so nothing from an
  // earlier read of molecule i survives.
  io.mol_natoms[static_cast<size_t>(i)] = natoms;
  atypes.assign(static_cast<size_t>(natoms), 0);
  x.assign(3 * static_cast<size_t>(natoms), 0.0);
  io.mol_x_s[static_cast<size_t>(i)].assign(3 * static_cast<size_t>(natoms), 0.0);

  std::string line;
  for (size_t k = 0; k < static_cast<size_t>(natoms); k++) {
    if (!read_mol_line(in, line, io.mol_read_line, path))
      fatal_error(place::kMolTooFewAtoms,
                  strprintf("WARNING: Problems reading a MDL file\n"
                            "         Not enough atoms to match atom count (%d) in counts line\n",
                            natoms));
    // Each coordinate comes from its own ten-column field, and all three are checked together
    // before the symbol is looked up.
    for (size_t d = 0; d < 3; d++) x[3 * k + d] = leading_decimal(column_text(line, kCoordCols[d]));
    check_coordinate_line(&x[3 * k], place::kMolNotFinite, io.mol_read_line, path);
    std::string symbol = column_text(line, kSymbolCols);
    atypes[k] = mol_element_index(io, trim(symbol));
  }
}

// After a V3000 body: the COUNTS line was read and every slot up to its count holds an atom.
void check_v3000_molecule(FileIO& io, int i, const char* path) {
  const size_t m = static_cast<size_t>(i);
  const int natoms = io.mol_natoms[m];
  if (natoms == kMolNoCounts)
    fatal_error(
        place::kMolNoCounts,
        strprintf("The V3000 body of file \"%s\" has no COUNTS line: molecule %d has no atoms\n",
                  path, i));
  const std::vector<int>& atypes = io.mol_atypes[m];
  // R-group slots hold kMolEmptySlot and atom lines that never came add no slots, so both cases
  // count as unfilled. For example, with a count of 5 and 3 filled slots, the message reports 2 of
  // 5.
  const long filled =
      std::count_if(atypes.begin(), atypes.end(), [](int t) { return t != kMolEmptySlot; });
  if (filled < natoms)
    fatal_error(
        place::kMolEmptySlots,
        strprintf("Molecule %d of file \"%s\": %d of its %d atom slots are left without an atom\n",
                  i, path, natoms - static_cast<int>(filled), natoms));
  // The second coordinate array is sized only once the molecule has passed both checks.
  io.mol_x_s[m].assign(3 * static_cast<size_t>(natoms), 0.0);
}

}  // namespace

void FileIO::read_data_mol(const char* path, int i, bool verbose) {
  InputFile file(path, place::kMolOpen);
  if (verbose) std::printf("Reading molecular file \"%s\"... \n", path);
  const std::string text = file.read_text();
  TextStream in(text);
  mol_ensure_entry(*this, i);
  mol_read_path = path;
  mol_read_line = 0;

  std::string counts;
  // The loop reads the three header lines and then the counts line, each into the same string, so
  // counts ends up holding the last line that was read.
  for (int n = 0; n < 4; n++) read_mol_line(in, counts, mol_read_line, path);
  // If the file has fewer than four lines, counts would still hold a header line. Clearing it
  // makes the length check below fail.
  if (mol_read_line < 4) counts.clear();
  if (counts.size() < kMinCountsLength)
    fatal_error(place::kMolShortCounts,
                "WARNING: Problems reading a MDL file\n"
                "         Cannot read atom and bond count\n"
                "         Expected standard 6 character atom and bond count\n");

  const int natoms = clamped_int(column_text(counts, kAtomCountCols));
  if (counts.size() >= kChiralFlagMinLength) {
    // An out-of-range chiral flag only brings a warning; the read goes on.
    const int chiral = clamped_int(column_text(counts, kChiralFlagCols));
    if (chiral != 0 && chiral != 1)
      std::printf(
          "WARNING: The Chiral Flag should be either 0 or 1. The value of %d will be ignored.\n",
          chiral);
  }
  // A nonzero atom-list count is fatal for either format.
  if (clamped_int(column_text(counts, kAtomListCols)) > 0)
    fatal_error(place::kMolAtomList,
                "WARNING: Problems reading the Count line of an MDL file\n"
                "         There may be erroneous addition spaces or\n"
                "         the file may contains Atom Lists, which are ignored\n");

  // The V3000 marker may appear anywhere in the counts line. The atom count is reset to
  // kMolNoCounts so that check_v3000_molecule can tell when the body had no COUNTS line. The atom
  // map is cleared so that numbers from an earlier file do not carry over.
  if (counts.find("V3000") != std::string::npos) {
    v3000_atom_map.clear();
    mol_natoms[static_cast<size_t>(i)] = kMolNoCounts;
    mol_atypes[static_cast<size_t>(i)].clear();
    mol_x[static_cast<size_t>(i)].clear();
    ReadV3000Block(in, i, verbose);
    check_v3000_molecule(*this, i, path);
  } else {
    // A V2000 file takes its atom count from columns 1 to 3 of the counts line.
    read_v2000_atoms(*this, in, i, natoms, path);
  }
  std::fflush(stdout);
}
