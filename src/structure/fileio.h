// src/structure: the structure library along the data's way, read/ (files into the object) ->
// crystal/ (cell, symmetry, P1) -> molecules/ (separate, make whole) -> write/, and runs/ (no
// header: FileIO members) chaining them. Here: this map and what the stages share (element tables,
// progress switch). A stage includes util/, these and its own folder; molecules/ also crystal/,
// runs/ every stage, and none other: each takes the products of the one before through FileIO.
//
// FileIO: the structure object of one conversion run, and the map of the structure library.
// Members are public: callers of molecule-file mode set cell vectors and file lists directly.
#ifndef FILEIO_FILEIO_H
#define FILEIO_FILEIO_H

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "crystal/sym_op.h"
#include "read/text_column.h"
#include "util/vec3.h"

// Text columns of a CIF atom-site loop; row r of the loop is entry r of every list.
struct Atoms {
  durezuzir::TextColumn label;        // _atom_site_label
  durezuzir::TextColumn type_symbol;  // _atom_site_type_symbol
  durezuzir::TextColumn fract_x;      // _atom_site_fract_x
  durezuzir::TextColumn fract_y;      // _atom_site_fract_y
  durezuzir::TextColumn fract_z;      // _atom_site_fract_z
};

// Text columns of a CIF geometric-bond loop.
struct Bonds {
  durezuzir::TextColumn label_1;          // _geom_bond_atom_site_label_1
  durezuzir::TextColumn label_2;          // _geom_bond_atom_site_label_2
  durezuzir::TextColumn distance;         // _geom_bond_distance
  durezuzir::TextColumn site_symmetry_2;  // _geom_bond_site_symmetry_2
  durezuzir::TextColumn bond_type;        // _ccdc_geom_bond_type
};

namespace durezuzir {
class CellBondGraph;     // molecules/bond_graph.h
class PeriodicCellList;  // crystal/cell_list.h
struct RadiusSplit;      // crystal/cell_list.h
}  // namespace durezuzir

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

  // --- Reading a CIF file (runs/crystal_pipeline.cpp chains the reading in read/read_cif.cpp,
  // line scan in read/read_cif_loops.cpp, and the steps of build_unit_cell) ---
  // Reads a CIF into the object: cell, symmetry operations, atom sites and bonds, then the
  // unit cell in P1 split into molecules. Fatal on unreadable or incomplete input.
  void read_data_cif(const char* path, bool verbose);
  // The same, returning the near pairs of the unit-cell atoms for the joining (see
  // separate_molecules).
  std::optional<durezuzir::CellBondGraph> read_cif_crystal(const char* path, bool verbose);
  // The reading itself: cell, lattice, symmetry-operation texts, atom sites and bonds, and the
  // unit-cell arrays of the asymmetric unit (element, bonding radius, fractional position).
  void read_cif_asymmetric_unit(const char* path, bool verbose);

  // --- Reading a PDB file (read/read_pdb.cpp) ---
  // Cell from the CRYST1 line, atoms from the ATOM lines (fixed columns); no expansion.
  void read_data_pdb(const char* path);

  // --- Reading an XYZ file (read/read_xyz.cpp) ---
  // Reads an XYZ file into natoms_cif, cif_atypes and cif_x (Cartesian); nothing else changes.
  // Fatal on an unreadable file, a bad count, missing or short atom lines, unknown symbols.
  void read_data_xyz(const char* path);

  // --- Reading an MDL mol file (read/read_mol.cpp; V3000 body in read/read_mol_v3000.cpp) ---
  // Reads one MDL mol file (V2000 or V3000) into molecule i's per-molecule arrays; atoms only.
  // Fatal on an unreadable file, bad counts, unknown symbols or atom slots left unfilled.
  void read_data_mol(const char* path, int i, bool verbose);
  // One V3000 line ("M  V30 ..." or "M  END") split into tokens, "-" continuations joined.
  bool ReadV3000Line(std::istream& in, std::vector<std::string>& tokens);
  // The V3000 body: CTAB with its COUNTS line, then the blocks, up to "M  END" (true) or a line
  // that ends the reading early (false).
  bool ReadV3000Block(std::istream& in, int i, bool verbose);
  // ATOM block into molecule i's slots in line order; false on a bad line or property.
  bool ReadAtomBlock(std::istream& in, int i);
  // BOND block: atom numbers looked up in v3000_atom_map; bonds are not kept.
  bool ReadBondBlock(std::istream& in);
  // RGROUP block passed over up to its own end line.
  bool ReadRGroupBlock(std::istream& in);
  // Any other block passed over up to the first end line.
  bool ReadUnimplementedBlock(std::istream& in, const std::string& name);
  // Path and last line number of the mol file being read, for messages.
  std::string mol_read_path;
  long mol_read_line = 0;

  // --- Element tables and lookups (crystal/elements.cpp, element_tables.cpp) ---
  // Symbols match on their first two characters (first upper-cased, second lower-cased, a
  // one-letter text padded with a blank); rows 0 to 103 scanned in order.
  // Element index 0 to 103 of the symbol, or -1 when no row matches.
  int find_element_index_from_name(const char* symbol) const;
  // nw_elem_radius_m at the matching row, or 9999.99 when no row matches.
  double find_element_radius_from_name(const char* symbol) const;
  // Two-character symbol (trailing blank kept) of the first row within 0.1 of mass; "A " for row 0
  // or no match. name must hold 3 characters.
  void find_element_name_from_mass(double mass, char* name) const;
  // Symbol text of an element index (one or two letters); name must hold 3 characters.
  void find_element_name_from_index(int index, char* name) const;
  // Atomic mass of row index (0 to 103).
  double find_element_mass_from_index(int index) const;
  // nw_elem_radius_m[index] (0 to 105).
  double find_element_radius_from_index_nw(int index) const;
  // Covalent radius of row index in angstrom (cov_radius / 250.0).
  double find_element_radius_from_index(int index) const;
  // Type-symbol rule shared by the readers: the two-character match; failing that, the one-letter
  // element when the first character is a letter and the second is not (C1, O2-, N+); else -1.
  int find_element_index_two_then_one_letter(const std::string& symbol) const;

  // --- Cell, lattice and coordinate frames (crystal/lattice.cpp) ---
  // Lattice matrix of the six cell parameters into latt and latt3x3 (latt may be latt3x3), and
  // its inverse into latt3x3_inv. Never undefined: a broken cell gives non-finite entries.
  void cell_cell6_to_latt3x3(const double* cell, double latt[3][3]);
  // Fatal (status 255, naming the problem and path) unless cell_latt is a cell that closes,
  // latt3x3 / latt3x3_inv are finite and latt3x3 passes the determinant bound of invert. Readers
  // call it after cell_cell6_to_latt3x3.
  void check_cell(const std::string& path) const;
  // Stores a, b, c (abc[0..2]) and the angles in degrees into cell_latt; matrices not rebuilt.
  void set_cell_lattice(const double* abc, double alpha, double beta, double gamma);
  // Fractional to Cartesian (latt3x3) and back (latt3x3_inv), in place.
  void coord_f2c(double& x, double& y, double& z) const;
  void coord_c2f(double& x, double& y, double& z) const;
  // out = latt3x3 * in (coord_f2c) or latt3x3_inv * in (coord_c2f); out may be in.
  void coord_f2c(const double* in, double* out) const;
  void coord_c2f(const double* in, double* out) const;
  // Position rule, one step per component: below 0 gains 1, at or above 1 loses 1.
  void PBC_scaled_x_wrap(double* x) const;
  // Displacement rule, one step per component: above 0.5 loses 1, below -0.5 gains 1.
  void PBC_scaled_disp_wrap(double* d) const;
  // One value under the position rule / the displacement rule (one step).
  static double wrap_position_step(double v);
  static double wrap_displacement_step(double v);
  // One value brought into [-0.5, 0.5] by whole steps (0.5 and -0.5 stay), exactly as repeated
  // displacement steps would, without a loop: huge values cannot stall it, infinity gives NaN.
  // Every step of that loop is exact below 2^53, so it ends on the one value congruent to v in
  // (-0.5, 0.5] (or [-0.5, 0.5) from below), which the fractional part gives exactly. Inline:
  // the pair searches call it for every candidate.
  static double wrap_displacement_full(double v) {
    if (v > 0.5) {
      const double r = v - std::floor(v);
      return r > 0.5 ? r - 1.0 : r;
    }
    if (v < -0.5) {
      const double r = v - std::ceil(v);
      return r < -0.5 ? r + 1.0 : r;
    }
    return v;
  }

  // --- Expansion to P1 (crystal/symmetry.cpp; near copies from crystal/cell_list.cpp) ---
  // Reads one operation text, symbolic (-x+1/2,y,z) or twelve numbers, into op (entries the
  // text does not give stay as the caller cleared them); translations wrapped one step. Fatal
  // (status 255) for a text of neither form, with fewer than three components, or with a
  // symbolic component holding a letter other than x, y, z and a number's exponent.
  void ParseTransformString(const std::string& text, durezuzir::SymOp& op) const;
  // Expands the atoms by every operation of spacegroup_ops into the unit cell (copy o*n + a),
  // removes overlapping copies and replaces natoms_cif, cif_atypes, cif_bond_radius, cif_x_s and
  // cif_x (whose values the caller computes). nfract_tags: fractional tags the reader met.
  void make_spacegroup_P1(int nfract_tags);
  // The same, returning the separation's cell list of the unit-cell atoms when every copy stayed
  // (it found the overlaps), for separate_molecules.
  std::optional<durezuzir::PeriodicCellList> expand_to_P1();
  // Operation o of spacegroup_ops applied to the atoms of from, wrapped one step, into copies
  // o * n on of to (n atoms in from; from and to may be one array). Fatal for a position out of
  // range.
  void apply_operation(size_t o, const std::vector<double>& from, std::vector<double>& to);
  // Replaces the natoms_cif atoms of the cif arrays by their copies under every operation (fatal
  // beyond 20 million copies), cif_x by room for their Cartesian positions; returns the copies.
  int expand_copies();
  // Warns of the overlapping copies, then moves the copies not marked in removed down in the cif
  // arrays, which then hold nkept atoms (cif_x room for them).
  void drop_removed_copies(const std::vector<char>& removed, int nkept);
  // True when two fractional positions coincide: displacement brought into [-0.5, 0.5] by whole
  // steps (wrap_displacement_full), squared length below 1e-6.
  static bool copies_overlap(const durezuzir::Vec3& pi, const durezuzir::Vec3& pj);
  // Marks (1) every copy that overlaps an earlier unmarked copy; returns the number marked. The
  // overlapping pairs are found bin by bin in cells (any cell list of the copies) where it meets
  // each pair once and no bin is crowded, else by a pass in copy order over a list of their own.
  static int mark_overlapping_copies(const std::vector<double>& x_s, int ncopies,
                                     const durezuzir::PeriodicCellList& cells,
                                     std::vector<char>& removed);
  // The separation's cell list (bonding_cell_list), built by the expansion (it finds the
  // overlaps) or by the separation, of the natoms_cif atoms of cif_x_s, whose radii
  // split_wide_radii gave radii.
  durezuzir::PeriodicCellList separation_cell_list(const durezuzir::RadiusSplit& radii) const;

  // --- Separation into molecules (molecules/molecules.cpp, molecules/bond_graph.cpp) ---
  // Bonding test of the separation: fractional displacement brought into [-0.5, 0.5], made
  // Cartesian, strictly shorter than bond_factor * (radius m + radius i); length into *dist.
  bool cif_atoms_bonded(int i, int m, double* dist) const;
  // The bound of that test: bond_factor * (radius m + radius i).
  double cif_bond_threshold(int i, int m) const;
  // Fatal (status 255, naming crystal_file) when natoms atoms crowd the cell beyond
  // kMaxAtomsPerCubicAngstrom (cell_list.h).
  void check_cell_crowding(int natoms) const;
  // One search step: the lowest-numbered unassigned atom bonded to any member (partner: first
  // member in join order); with no members the lowest unassigned atom. -1, -1, 9999.99 if none.
  void find_bond_atom(int natoms, const int* unassigned, int nmembers, const int* members,
                      int* found, int* partner, double* dist) const;
  // Splits the unit cell into bonded molecules, appended to ucell_mol_natoms / ucell_mol_atoms,
  // in the join order of repeated find_bond_atom steps.
  void separate_cif_molecules(bool verbose);
  // The same with cells, the separation_cell_list of the unit-cell atoms as they are (built here
  // when empty). The molecules grow from the near pairs listed once, which are returned for the
  // joining, or through cells where the crystal is not listed (then empty).
  std::optional<durezuzir::CellBondGraph> separate_molecules(
      bool verbose, std::optional<durezuzir::PeriodicCellList> cells);

  // --- Whole molecules (molecules/whole_molecule.cpp) ---
  // Bonding test of the joining: raw displacement first, then the wrapped image. Returns true
  // when bonded, with the length in *dist and the place atom i takes in xi_new (its own place,
  // or the image next to m); x_s is not changed.
  bool molecule_atoms_bonded(const double* x_s, const double* radii, int i, int m, double* dist,
                             durezuzir::Vec3* xi_new) const;
  // One joining step: lowest-numbered unplaced atom bonded to any member, moved next to its
  // partner when bonded through the wrapped image; -1, -1, 9999.99 if none.
  void find_bond_atom_one(int natoms, double* x_s, const double* radii, const int* unplaced,
                          int nmembers, const int* members, int* found, int* partner,
                          double* dist) const;
  // Joins one molecule across the cell faces (atom 0 the anchor), then shifts it by one cell on
  // each axis whose mass-weighted centre lies outside the cell. Fatal 2670 (status 1) when not
  // every atom can be joined.
  void make_whole_molecule(int imol, int natoms, const int* atypes, double* x_s,
                           bool verbose) const;
  // make_whole_molecule for every molecule of mol_x_s (copies of the unit-cell molecules in
  // ucell_mol_atoms order, which near_pairs must list): the candidates of each step come from
  // near_pairs. Without verbose output the molecules are joined on all threads; a failure is
  // reported for the first failing molecule, as one after another would.
  void make_listed_molecules_whole(const durezuzir::CellBondGraph& near_pairs, bool verbose);
  // The joining of make_whole_molecule, in the order of repeated find_bond_atom_one steps (found
  // through a periodic cell list): moves atoms next to their partners; returns the atoms placed.
  // When atoms are left over and placed_marks is given, it gets one mark per atom (nonzero:
  // placed).
  int join_molecule_atoms(int natoms, const double* radii, double* x_s,
                          std::vector<char>* placed_marks = nullptr) const;
  // The centre step of make_whole_molecule: one-cell shift per axis whose mass-weighted centre
  // lies outside the cell, with the verbose centre lines.
  void shift_molecule_centre(int imol, int natoms, const int* atypes, double* x_s,
                             bool verbose) const;

  // --- Per-molecule arrays (molecules/crystal_structure.cpp) ---
  // Builds the per-molecule arrays (input_mode 2: from the CIF just read, each molecule made
  // whole; 1: read_molecule_files), then runs finish_structure. Fatal (3469) for other modes.
  void read_crystal_strcuture_files(bool verbose, bool write_bond_files);
  // The same; in crystal mode the molecules are joined through near_pairs, the near pairs that
  // the CIF reading listed (empty: through a cell list per molecule). They are freed once the
  // molecules are whole.
  void read_crystal_strcuture_files(bool verbose, bool write_bond_files,
                                    std::optional<durezuzir::CellBondGraph> near_pairs);
  // Tail shared by both input modes: rebuild_cell_lattice, then the bond-list and cell-vector
  // files when write_bond_files is set.
  void finish_structure(bool write_bond_files);
  // cellvec_len, cellvec and latt3x3 from cellvec_a/b/c; latt3x3_inv = invert(latt3x3).
  void rebuild_cell_lattice();

  // --- Writing XYZ and MDL mol files (write/write_xyz_mol.cpp) ---
  // XYZ file of the whole structure (natoms_cif, cif_atypes, cif_x).
  void write_data_xyz(const char* path);
  // XYZ file of the given atoms (element indexes, Cartesian x, y, z per atom).
  void write_data_xyz(const char* path, int natoms, int* atypes, double* x);
  // MDL mol V2000 file, atoms only, of the whole structure.
  void write_data_mol(const char* path);
  // MDL mol V2000 file, atoms only, of the given atoms.
  void write_data_mol(const char* path, int natoms, int* atypes, double* x);

  // --- Writing CIF files (write/write_cif.cpp) ---
  // Header shared by every CIF file written (identifier, date, P1 symmetry, cell, atom-site loop).
  void write_cif_header(FILE* fp, const double cell[6], bool fractional) const;
  // One atom row: label symbol+number, symbol, x, y, z and the constant tail.
  void write_cif_atom_row(FILE* fp, int label_number, int atype, const double* xyz) const;
  // Stops as write_data_cif (or write_unitcell_cif, when unit_cell) stops on a file that it cannot
  // open, when path is empty: a run refuses that name before it reads its input.
  void check_cif_output_name(const char* path, bool unit_cell) const;
  // Whole structure: cif_x_s under fract tags when fractional, else cif_x under Cartn tags.
  void write_data_cif(const char* path, bool fractional);
  // Molecules one after the other under fract tags; labels numbered across molecules.
  void write_unitcell_cif(const char* path, int nmol, int* natoms, int** atypes, double** x);
  // Rows of one molecule into an open stream: ((x + shift) + 1) / divisor, labels from
  // label_start + 1.
  void write_cif_mol_one(FILE* fp, int label_start, int natoms, int* atypes, double* x,
                         double* shift, double divisor, int trailing);

  // --- Writing supercells (write/write_supercell.cpp, write/write_supercell_pdb.cpp) ---
  // Repeat counts that write_mol_files uses (1, 1, 1 after construction).
  void set_supercell(int na, int nb, int nc);
  // Supercell na x nb x nc as a P1 CIF with fractional coordinates of the supercell.
  void write_supercell_cif(const char* path, int nmol, const int* natoms, const int* const* atypes,
                           const double* const* x_s, int na, int nb, int nc);
  // Supercell na x nb x nc as a PDB file with Cartesian coordinates.
  void write_supercell_pdb(const char* path, int nmol, const int* natoms, const int* const* atypes,
                           const double* const* x_s, int na, int nb, int nc);
  // Supercell CIF, one mol file per molecule and the unit-cell CIF, all in output_dir.
  void write_mol_files();
  // Driver: reads a CIF, builds whole molecules, writes the supercell as CIF (and PDB).
  void write_cif_expand(const char* cif_path, const char* out_path, bool verbose,
                        bool write_bond_files, int na, int nb, int nc, bool also_pdb);

  // --- Bond-list and cell-vector files (write/write_bond_lists.cpp) ---
  // Creates output_dir, writes "mol%d_bonds.dat" per molecule (from mol_x) and "cellvec.dat".
  void write_bond_list_files();

  // --- Writing quantum-chemistry inputs (write/qc_input.cpp, write_gaussian.cpp, write_orca.cpp,
  // write_qchem.cpp; the moments table in write/write_principal_moments.cpp) ---
  // Atom lines shared by every quantum-chemistry input: symbol, x, y, z (angstrom).
  void write_qc_atom_lines(FILE* fp, int natoms, const int* atypes, const double* x);
  // Gaussian single point with fixed settings; checkpoint and title from the path's stem.
  void write_data_gjf(const char* path, int natoms, const int* atypes, const double* x);
  // Gaussian single point of a neutral singlet (the int after mem_mb is not used).
  void write_gau_mol_com_HL(const char* path, int natoms, const int* atypes, const double* x,
                            const char* title, const char* chk_stem, const char* method,
                            int mem_mb, int, int nprocs, std::string tail);
  // Gaussian optimisation and frequencies (the int after mem_mb is not used).
  void write_gau_mol_com_RE(const char* path, int natoms, const int* atypes, const double* x,
                            const char* title, const char* chk_stem, const char* charge_mult,
                            const char* method, int mem_mb, int, int nprocs, std::string tail);
  // ORCA single point of a neutral singlet with orca_output_block.
  void write_orca_mol_inp_HL(const char* path, int natoms, const int* atypes, const double* x,
                             int maxcore_mb, int nprocs, const char* method, const char* basis,
                             std::string tail);
  // ORCA optimisation and frequencies.
  void write_orca_mol_inp_RE(const char* path, int natoms, const int* atypes, const double* x,
                             int maxcore_mb, int nprocs, const char* charge_mult,
                             const char* method, const char* basis, std::string tail);
  // Q-Chem single point of a neutral singlet (the two ints are not used).
  void write_qchem_mol_inp_HL(const char* path, int natoms, const int* atypes, const double* x,
                              int, int, const char* method, const char* basis, std::string tail);
  // Q-Chem optimisation, then frequencies on the read geometry (the two ints are not used).
  void write_qchem_mol_inp_RE(const char* path, int natoms, const int* atypes, const double* x,
                              int, int, const char* charge_mult, const char* method,
                              const char* basis, std::string tail);
  // Principal moments table: 3 eigenvalues and 9 eigenvector values; silent when it cannot open.
  void output_prin_moment_inertia(const char* path, const double* eigval, const double* eigvec);
  // Driver: reads a CIF, builds whole molecules, writes "<stub>_NN.com" per molecule.
  void write_gjfsplit(const char* cif_path, const char* stub, bool verbose, bool write_bond_files);

  // --- From the atoms read to the molecules of the unit cell (runs/crystal_pipeline.cpp) ---
  // The atoms of the CIF file just read, expanded to P1 (overlaps removed), their Cartesian
  // positions and their molecules; returns the near pairs for the joining (see
  // separate_molecules).
  std::optional<durezuzir::CellBondGraph> build_unit_cell(bool verbose);

  // --- Conversion drivers (runs/drivers.cpp) ---
  // Driver pattern: read_data_cif, input_mode 2, read_crystal_strcuture_files (whole molecules).
  void read_crystal_molecules(const char* cif_path, bool verbose, bool write_bond_files);
  // Per-molecule writer of the drivers: path, atom count, element indexes, Cartesian x, y, z.
  using MoleculeWriter = void (FileIO::*)(const char*, int, int*, double*);
  // For molecule k = 1..nmols: prints "  " and "<stub>_<kk>.<extension>", then writes it.
  void write_molecule_files(const char* out_stub, const char* extension, MoleculeWriter writer);
  // Reads a CIF crystal and writes "<stub>_NN.xyz", one XYZ file per whole molecule.
  void write_xyzsplit(const char* cif_path, const char* out_stub, bool verbose,
                      bool write_bond_files);
  // Reads a CIF crystal and writes "<stub>_NN.mol", one MDL mol file per whole molecule.
  void write_molsplit(const char* cif_path, const char* out_stub, bool verbose,
                      bool write_bond_files);
  // Reads a CIF crystal and writes its unit cell of whole (unwrapped) molecules as one P1 CIF.
  void write_cif_unwrap(const char* cif_path, const char* out_cif, bool verbose,
                        bool write_bond_files);

  // --- Molecule-file mode (runs/molecule_files.cpp) ---
  // input_mode 1: one mol file per molecule (mol_files), the cell from cellvec_a, b and c.
  void read_molecule_files(bool verbose);

  // --- Duplicate-molecule checks and stubs (runs/duplicates.cpp) ---
  // Same atom count and mol_scalar values within 0.1 (RE); also the three mol_triplet values (HL).
  bool RE_mols_if_the_same(int i, int j);
  bool HL_mols_if_the_same(int i, int j);
  // Sort molecules 0..nmols-1 into classes (re_/hl_mol_class, made one per molecule when absent)
  // and list the distinct classes ascending in re_/hl_unique_mols. HL: true, and hl_flag false,
  // when every molecule is in a class of its own. Verbose prints the classes.
  void RE_check_unitcell_same_mols(bool verbose);
  bool HL_check_unitcell_same_mols(bool verbose);
  // Stubs kept for the library's interface: they ignore their arguments (AddBond returns true).
  bool AddBond(int, int, int, int);
  void SetFormalCharge(int);
  void SetSpinMultiplicity(int);
  void SetIsotope(int);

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
