// Read-only element tables of the structure library, indexed by the element index (atomic number).
#ifndef FILEIO_ELEMENT_TABLES_H
#define FILEIO_ELEMENT_TABLES_H

namespace durezuzir {

constexpr int kElementRows = 104;      // rows 0 (placeholder) to 103 (lawrencium)
constexpr int kNwRadiusEntries = 106;  // entries 104 and 105 have no element row

// Whether an element index has a row of Elements_m.
constexpr bool has_element_row(int index) { return index >= 0 && index < kElementRows; }

// One row of Elements_m. Van der Waals radius and colour are not carried: nothing reads them.
struct ElementEntry {
  char symbol[2];  // first letter upper case, second lower case or a blank; not NUL-terminated
  double mass;     // atomic mass
  int cov_radius;  // covalent radius in 1/250 angstrom
  const char* name;  // upper-case English name; empty for row 0
};

// Covalent radii of Elements_m are stored in these units per angstrom.
constexpr double kCovRadiusUnitsPerAngstrom = 250.0;

// Covalent radius in angstrom of each row of Elements_m (cov_radius over its units).
const double* covalent_radii();

}  // namespace durezuzir

extern const durezuzir::ElementEntry Elements_m[durezuzir::kElementRows];

// Bonding radius in angstrom for splitting a unit cell into molecules; entry 0 is 99999.99.
extern const double nw_elem_radius_m[durezuzir::kNwRadiusEntries];

#endif
