// CIF reader: reads the file, scans its lines (read_cif_loops.cpp) and takes the asymmetric unit
// into the object: cell, operations, names, bonds, and each atom's element, radius and position.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "element_tables.h"
#include "fileio.h"
#include "read/input_checks.h"
#include "read/read_cif_loops.h"
#include "read/read_text.h"
#include "util/fatal.h"
#include "util/parallel.h"
#include "util/text_format.h"

using namespace durezuzir;

namespace {

void print_summary(const FileIO& io) {
  std::printf("  Identifier: %s\n", io.identifier.c_str());
  std::printf("  Spacegroup name: %s\n", io.spacegroup_name.c_str());
  std::fputs("  Spacegroup operations: \n", stdout);
  for (const std::string& op : io.spacegroup_ops) std::printf("    %s\n", op.c_str());
  print_cell_lines(io.cell_latt);
}

// which is "First" or "Last " (the two lines align their colons).
void print_atom(const char* which, const Atoms& atoms, size_t i) {
  std::printf("  %s atom: %s %s %s %s %s\n", which, atoms.label.c_str(i),
              atoms.type_symbol.c_str(i), atoms.fract_x.c_str(i), atoms.fract_y.c_str(i),
              atoms.fract_z.c_str(i));
}

// With no atoms there is no first or last atom to show.
void print_atoms(const FileIO& io) {
  std::printf("  natoms_cif = %d\n", io.natoms_cif);
  if (io.natoms_cif > 0) print_atom("First", io.cif_atoms, 0);
  std::fputs("  ...\n", stdout);
  if (io.natoms_cif > 0) print_atom("Last ", io.cif_atoms, io.cif_atoms.label.size() - 1);
}

// A file without a complete atom-site loop is fatal, naming the column that a loop lacked: it
// would give an empty cell as if the file held no atoms.
void check_atom_loop(const CifScan& scan, const std::string& path) {
  if (scan.atom_loop_read) return;
  if (scan.missing_atom_tag.empty()) {
    fatal_error(place::kCifAtomLoopIncomplete, "No atom-site loop in file \"" + path + "\"\n");
  }
  fatal_error(place::kCifAtomLoopIncomplete,
              "Atom-site loop without " + scan.missing_atom_tag + " in file \"" + path + "\"\n");
}

// Every cell parameter must come from the file.
void check_cell_given(const CifScan& scan, const std::string& path) {
  for (int i = 0; i < 6; i++) {
    if (!scan.cell_given[i]) {
      fatal_error(place::kCifCellMissing, std::string("Cell parameter ") + kCifCellTags[i] +
                                              " not given in file \"" + path + "\"\n");
    }
  }
}

// Appends every column of from to the same column of to.
template <typename Columns>
void append_columns(Columns& to, Columns& from,
                    std::initializer_list<TextColumn Columns::*> columns) {
  for (TextColumn Columns::*c : columns) (to.*c).append(std::move(from.*c));
}

// Members the file gave replace the object's; lists are appended to, never cleared (one read per
// object).
void apply_scan(FileIO& io, CifScan& scan) {
  if (scan.identifier) io.identifier = *scan.identifier;
  if (scan.chemical_name) io.chemical_name = *scan.chemical_name;
  if (scan.spacegroup_number) io.spacegroup_number = *scan.spacegroup_number;
  if (scan.spacegroup_name) io.spacegroup_name = *scan.spacegroup_name;
  for (int i = 0; i < 6; i++) {
    if (scan.cell_given[i]) io.cell_latt[i] = scan.cell[i];
  }
  io.spacegroup_ops.insert(io.spacegroup_ops.end(), scan.operations.begin(), scan.operations.end());
  append_columns(
      io.cif_atoms, scan.atoms,
      {&Atoms::label, &Atoms::type_symbol, &Atoms::fract_x, &Atoms::fract_y, &Atoms::fract_z});
  append_columns(io.cif_bonds, scan.bonds,
                 {&Bonds::label_1, &Bonds::label_2, &Bonds::distance, &Bonds::site_symmetry_2,
                  &Bonds::bond_type});
}

// Two-character match, else the one-letter element of C1, O2-, N+; fatal for anything else.
int cif_element_index(const FileIO& io, const std::string& symbol, std::string_view label) {
  const int index = io.find_element_index_two_then_one_letter(symbol);
  if (index < 0) {
    fatal_error(place::kCifUnknownElement, "Unknown element symbol \"" + symbol + "\" of atom " +
                                               std::string(label) + " in file \"" +
                                               io.crystal_file + "\"\n");
  }
  return index;
}

// Atoms are converted in chunks of this many, on several threads once there are at least
// kParallelAtoms; the bounds depend on the atom count alone.
const size_t kAtomChunk = 16384;
const size_t kParallelAtoms = 65536;
// Symbols a chunk keeps looked up, the latest first.
const size_t kKnownSymbols = 8;

// The three fractional-coordinate columns, x, y, z.
TextColumn Atoms::* const kFractColumns[3] = {&Atoms::fract_x, &Atoms::fract_y, &Atoms::fract_z};
const char kAxisNames[3] = {'x', 'y', 'z'};

// Element index, bonding radius and fractional coordinates of atoms [first, last), without
// reporting (the radius is read from its table, whose lookup is fatal only outside the element
// rows); returns the first atom whose symbol gives no element row or whose coordinates are no
// numbers or not finite, last when none is.
size_t convert_atoms(FileIO& io, size_t first, size_t last) {
  const Atoms& atoms = io.cif_atoms;
  // Rows repeat a few symbols (C, H, O, ... of each molecule): each is looked up once per chunk.
  struct Known {
    std::string symbol;
    int index;
  };
  std::vector<Known> known;
  for (size_t i = first; i < last; i++) {
    const std::string_view text = atoms.type_symbol[i];
    auto hit = std::find_if(known.begin(), known.end(),
                            [&](const Known& k) { return k.symbol == text; });
    if (hit == known.end()) {
      Known k{std::string(text), -1};
      k.index = io.find_element_index_two_then_one_letter(k.symbol);
      if (!has_element_row(k.index)) return i;
      if (known.size() == kKnownSymbols) known.pop_back();
      hit = known.insert(known.begin(), std::move(k));
    }
    const int index = hit->index;
    io.cif_atypes[i] = index;
    io.cif_bond_radius[i] = nw_elem_radius_m[index];
    for (int d = 0; d < 3; d++) {
      if (!cif_coordinate((atoms.*kFractColumns[d])[i], io.cif_x_s[3 * i + d])) return i;
    }
    if (!all_finite(&io.cif_x_s[3 * i], 3)) return i;
  }
  return last;
}

// The fatal error of an atom that convert_atoms stopped at, by the checks of a single thread in
// their order: the element, its radius, the coordinate texts, their values.
[[noreturn]] void fatal_atom(const FileIO& io, size_t i) {
  const Atoms& atoms = io.cif_atoms;
  const int index = cif_element_index(io, std::string(atoms.type_symbol[i]), atoms.label[i]);
  io.find_element_radius_from_index_nw(index);
  for (int d = 0; d < 3; d++) {
    const std::string_view text = (atoms.*kFractColumns[d])[i];
    double value = 0;
    if (cif_coordinate(text, value)) continue;
    // "?" and "." (unknown, inapplicable) would otherwise put the atom at the origin.
    fatal_error(place::kCifCoordinateNotNumber,
                strprintf("Fractional coordinate %c \"%s\" of atom %s in file \"%s\" is not a "
                          "number: a decimal such as 0.1234(5) or a fraction such as 1/4 is "
                          "expected\n",
                          kAxisNames[d], std::string(text).c_str(),
                          std::string(atoms.label[i]).c_str(), io.crystal_file.c_str()));
  }
  fatal_not_finite(place::kCifNotFinite, "A coordinate of atom " + std::string(atoms.label[i]),
                   io.crystal_file);
}

// Element index, bonding radius and fractional coordinates of each atom read; the Cartesian
// coordinates follow the expansion to P1. The first atom in file order that fails is reported.
void set_cif_atom_arrays(FileIO& io) {
  const size_t n = static_cast<size_t>(io.natoms_cif);
  io.cif_atypes.assign(n, 0);
  io.cif_bond_radius.assign(n, 0.0);
  io.cif_x_s.assign(3 * n, 0.0);
  const size_t bad = first_failing_in_ranges(
      n, chunk_size_for(n, kParallelAtoms, kAtomChunk),
      [&](size_t begin, size_t end) { return convert_atoms(io, begin, end); });
  if (bad < n) fatal_atom(io, bad);
}

// Reads and scans the file; its text and line index are freed on return, before the later steps.
CifScan scan_file(InputFile& file, const std::string& path) {
  std::string text;
  return scan_cif_lines(file.read_line_views(text), path);
}

}  // namespace

void FileIO::read_cif_asymmetric_unit(const char* path, bool verbose) {
  InputFile file(path, place::kCifOpen);
  crystal_file = path;
  if (verbose) std::printf("Reading crystal file \"%s\"... \n", path);
  CifScan scan = scan_file(file, crystal_file);
  apply_scan(*this, scan);

  if (verbose) print_summary(*this);
  check_atom_loop(scan, crystal_file);
  check_cell_given(scan, crystal_file);
  cell_cell6_to_latt3x3(cell_latt, latt3x3);
  check_cell(crystal_file);

  natoms_cif = static_cast<int>(cif_atoms.label.size());
  if (verbose) print_atoms(*this);
  if (natoms_cif > 0 && spacegroup_ops.empty()) {
    fatal_error(place::kCifNoSymmetry,
                "No symmetry operations found in file \"" + crystal_file + "\"\n");
  }
  set_cif_atom_arrays(*this);
}
