/*
 * Sets up, tears down and gives access to one FileIO object. The constructor gives every scalar
 * and fixed array a starting value and fills the ORCA print block. The accessors hand out pointers
 * into the object's own vectors and arrays rather than copies, with null for empty atom vectors.
 */
#include "fileio.h"

using namespace durezuzir;

namespace {

// Print block of every ORCA single-point input (140 characters).
const char* const kOrcaOutputBlock =
    "%output\n"
    "  PrintLevel=Normal\n"
    "  Print[ P_Basis       ] 2\n"
    "  Print[ P_Overlap     ] 1\n"
    "  Print[ P_OrbEn       ] 1\n"
    "  Print[ P_MOs         ] 1\n"
    "end\n";

}  // namespace

// Matrices, cell vectors and cell parameters start at zero until a reader sets them. The supercell
// counts start at 1, 1, 1 and the bonding factor, the scale on summed radii, at 1.15.
FileIO::FileIO()
    : bcif_loaded(false),
      spacegroup_number(-1),
      identifier("cirva"),
      cell_latt{0, 0, 0, 0, 0, 0},
      natoms_cif(0),
      bdebug(false),
      output_dir("data"),
      latt3x3{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      latt3x3_inv{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      cellvec_a{0, 0, 0},
      cellvec_b{0, 0, 0},
      cellvec_c{0, 0, 0},
      cellvec{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      supercell_na(1),
      supercell_nb(1),
      supercell_nc(1),
      cellvec_len{0, 0, 0},
      input_mode(0),
      nmols(0),
      hl_flag(false),
      re_nunique(0),
      hl_nunique(0),
      orca_output_block(kOrcaOutputBlock),
      bond_factor(1.15) {}

FileIO::~FileIO() = default;

// These pointers go straight into the vectors. One taken before a step that resizes or swaps them,
// such as the expansion, must be taken again.
int* FileIO::get_cif_atypes() { return cif_atypes.empty() ? nullptr : cif_atypes.data(); }

double* FileIO::get_cif_x() { return cif_x.empty() ? nullptr : cif_x.data(); }

double* FileIO::get_cif_x_s() { return cif_x_s.empty() ? nullptr : cif_x_s.data(); }

// Each output gets one column of latt3x3 and must hold 3 values.
void FileIO::get_cif_lattice_vectors(double* a, double* b, double* c) {
  for (int i = 0; i < 3; i++) {
    a[i] = latt3x3[i][0];
    b[i] = latt3x3[i][1];
    c[i] = latt3x3[i][2];
  }
}

// Defined for 0 <= i < number of type symbols; any other index gives the empty text.
const char* FileIO::get_cif_atom_symbol(int i) {
  if (i < 0 || static_cast<size_t>(i) >= cif_atoms.type_symbol.size()) return "";
  return cif_atoms.type_symbol.c_str(static_cast<size_t>(i));
}

// Writing through this pointer changes cell_latt but rebuilds no matrix.
double* FileIO::get_cell_latt() { return cell_latt; }

const char* FileIO::get_identifier() { return identifier.c_str(); }
