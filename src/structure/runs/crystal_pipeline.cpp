// From the asymmetric unit just read to the molecules of the unit cell: the steps of a CIF
// reading after its scan, each handing its products to the next.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "crystal/cell_list.h"
#include "fileio.h"
#include "molecules/bond_graph.h"
#include "read/input_checks.h"
#include "util/fatal.h"
#include "util/parallel.h"

using namespace durezuzir;

namespace {

// cif_x = latt3x3 x cif_x_s for every atom; fatal for the first position beyond the doubles.
void set_cartesian_positions(FileIO& io) {
  const size_t natoms = static_cast<size_t>(io.natoms_cif);
  io.cif_x.resize(3 * natoms);
  const size_t bad = first_failing_item(natoms, kLightItemsPerChunk, [&](size_t i) {
    io.coord_f2c(&io.cif_x_s[3 * i], &io.cif_x[3 * i]);
    return all_finite(&io.cif_x[3 * i], 3);
  });
  if (bad < natoms)
    fatal_not_finite(place::kCifNotFinite,
                     "The Cartesian position of unit-cell atom " + std::to_string(bad + 1),
                     io.crystal_file);
}

}  // namespace

void FileIO::read_data_cif(const char* path, bool verbose) { read_cif_crystal(path, verbose); }

std::optional<CellBondGraph> FileIO::read_cif_crystal(const char* path, bool verbose) {
  read_cif_asymmetric_unit(path, verbose);
  std::optional<CellBondGraph> near_pairs = build_unit_cell(verbose);
  cif_bond_radius.clear();
  cif_bond_radius.shrink_to_fit();
  bcif_loaded = true;
  if (verbose) std::printf("Crystal file %s parsing done.\n", path);
  return near_pairs;
}

std::optional<CellBondGraph> FileIO::build_unit_cell(bool verbose) {
  // The cell list that found the overlapping copies serves the separation when every copy stays.
  std::optional<PeriodicCellList> cells = expand_to_P1();
  set_cartesian_positions(*this);
  return separate_molecules(verbose, std::move(cells));
}
