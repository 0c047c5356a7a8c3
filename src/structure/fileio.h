// FileIO: the structure object of one conversion run, and the map of the structure library.
// Members are public: callers of molecule-file mode set cell vectors and file lists directly.
#ifndef FILEIO_FILEIO_H
#define FILEIO_FILEIO_H

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Text columns of a CIF atom-site loop; row r of the loop is entry r of every list.
struct Atoms {
  std::vector<std::string> label;        // _atom_site_label
  std::vector<std::string> type_symbol;  // _atom_site_type_symbol
  std::vector<std::string> fract_x;      // _atom_site_fract_x
  std::vector<std::string> fract_y;      // _atom_site_fract_y
  std::vector<std::string> fract_z;      // _atom_site_fract_z
};

// Text columns of a CIF geometric-bond loop.
struct Bonds {
  std::vector<std::string> label_1;          // _geom_bond_atom_site_label_1
  std::vector<std::string> label_2;          // _geom_bond_atom_site_label_2
  std::vector<std::string> distance;         // _geom_bond_distance
  std::vector<std::string> site_symmetry_2;  // _geom_bond_site_symmetry_2
  std::vector<std::string> bond_type;        // _ccdc_geom_bond_type
};

class FileIO {
 public:
  FileIO();
  ~FileIO();
  FileIO(const FileIO&) = delete;
  FileIO& operator=(const FileIO&) = delete;

  // --- Accessors: internal data, not copied (null when no atoms are held) ---
  int* get_cif_atypes();
  double* get_cif_x();
  double* get_cif_x_s();
  void get_cif_lattice_vectors(double* a, double* b, double* c);
  const char* get_cif_atom_symbol(int i);
  double* get_cell_latt();
  const char* get_identifier();

  // --- Element tables and lookups (elements.cpp) ---

  // --- Cell, lattice and coordinate frames (lattice.cpp) ---

  // --- CIF reader (read_cif.cpp) ---

  // --- Symmetry operations and P1 expansion (symmetry.cpp) ---

  // --- Molecule separation (molecules.cpp) ---

  // --- Whole molecules (whole_molecule.cpp) ---

  // --- Per-molecule arrays, bond lists and cell vectors (crystal_structure.cpp) ---

  // --- Conversion drivers (drivers.cpp) ---

  // --- XYZ and MDL mol writers (write_xyz_mol.cpp) ---

  // --- CIF writers (write_cif.cpp) ---
  // Header shared by every CIF file written (identifier, date, P1 symmetry, cell, atom-site loop).
  void write_cif_header(FILE* fp, const double cell[6], bool fractional) const;
  // One atom row: label symbol+number, symbol, x, y, z and the constant tail.
  void write_cif_atom_row(FILE* fp, int label_number, int atype, const double* xyz) const;

  // --- Supercell writers (write_supercell.cpp) ---

  // --- PDB reader (read_pdb.cpp) ---

  // --- Quantum-chemistry input writers (write_qchem.cpp) ---

  // --- XYZ reader (read_xyz.cpp) ---

  // --- Duplicate-molecule checks and stubs (duplicates.cpp) ---

  // --- MDL mol reader (read_mol.cpp) ---

  // --- Data: what the readers take and later steps derive ---
  bool bcif_loaded;                          // true once the CIF reader has finished a file
  int spacegroup_number;                     // _space_group_IT_number as read
  std::string identifier;                    // data-block name or common chemical name
  std::string chemical_name;                 // _chemical_name_common as read
  std::string spacegroup_name;               // space-group symbol as the CIF gives it
  std::vector<std::string> spacegroup_ops;   // symmetry-operation texts in file order
  double cell_latt[6];                       // a, b, c (angstrom), alpha, beta, gamma (degrees)
  Atoms cif_atoms;                           // atom-site loop columns
  Bonds cif_bonds;                           // geometric-bond loop columns
  int natoms_cif;                            // atoms in the unit-cell arrays
  std::vector<int> cif_atypes;               // element index per atom
  std::vector<double> cif_x_s;               // fractional x, y, z per atom
  std::vector<double> cif_x;                 // Cartesian x, y, z per atom (angstrom)
  std::vector<double> cif_bond_radius;       // bonding radius per atom while the CIF reader runs
  std::vector<std::string> v3000_tokens;     // tokens of the current V3000 line
  std::map<int, int> v3000_atom_map;         // V3000 atom number -> running line number
  bool bdebug;                               // debug dumps
  std::string output_dir;                    // folder of bond-list, cell-vector and molecule files
  std::string crystal_file;                  // path of the crystal file being read
  std::vector<int> ucell_mol_natoms;         // atom count per unit-cell molecule
  std::vector<int> ucell_mol_atoms;          // unit-cell indexes, molecule after molecule
  double latt3x3[3][3];                      // lattice matrix, columns are a, b, c
  double latt3x3_inv[3][3];                  // its inverse (Cartesian to fractional)
  double cellvec_a[3];                       // cell vector a (angstrom)
  double cellvec_b[3];                       // cell vector b
  double cellvec_c[3];                       // cell vector c
  std::vector<int> mol_natoms;               // atom count per molecule
  std::vector<std::vector<int>> mol_atypes;  // element indexes per molecule
  std::vector<std::vector<double>> mol_x;    // Cartesian coordinates per whole molecule
  std::vector<std::vector<double>> mol_x_s;  // fractional coordinates per whole molecule
  std::vector<double> mol_scalar;            // value per molecule for the duplicate checks
  double cellvec[3][3];                      // copy of the rebuilt lattice matrix
  int supercell_na;                          // supercell repeat counts along a, b, c
  int supercell_nb;
  int supercell_nc;
  double cellvec_len[3];                     // lengths of the cell vectors (angstrom)
  int input_mode;                            // 1 molecule-file mode, 2 crystal mode
  int nmols;                                 // number of molecules
  std::vector<std::string> mol_files;        // mol file name per molecule
  bool hl_flag;                              // duplicate-check result
  int re_nunique;                            // duplicate-check bookkeeping
  std::vector<int> re_mol_class;
  std::vector<int> re_unique_mols;
  int hl_nunique;
  std::vector<int> hl_mol_class;
  std::vector<int> hl_unique_mols;
  std::vector<std::array<double, 3>> mol_triplet;  // value triple per molecule
  std::string orca_output_block;             // print block of every ORCA single-point input
  double bond_factor;                        // bonded when distance < bond_factor * (r1 + r2)
};

#endif
