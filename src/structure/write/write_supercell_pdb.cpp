// Supercell PDB writer: Cartesian copies of the unit cell's whole molecules.
#include <cstdio>
#include <string>

#include "fileio.h"
#include "util/cvutil.h"
#include "write/open_output.h"

using namespace durezuzir;

namespace {

const char* const kPdbSpaceGroup = "P 1";
const int kPdbZValue = 1;
const double kPdbOccupancy = 1.0;
const double kPdbTemperatureFactor = 0.0;
// Largest value of each counter before it starts again at 1.
const int kPdbLastSerial = 99999;
const unsigned kPdbLastAtomName = 255;
const int kPdbLastResidue = 9999;

// The three counters of the ATOM records, each over the whole file.
struct PdbCounters {
  int serial = 0;
  unsigned atom_name = 0;
  int residue = 0;

  void next_atom() {
    serial = serial == kPdbLastSerial ? 1 : serial + 1;
    atom_name = atom_name == kPdbLastAtomName ? 1 : atom_name + 1;
  }
  void next_residue() { residue = residue == kPdbLastResidue ? 1 : residue + 1; }
};

// ATOM: record, serial, symbol+hex counter, residue name, chain, residue number, x, y, z,
// occupancy, temperature factor, ten blanks, symbol, charge: 80 characters.
void write_atom_record(FILE* fp, const PdbCounters& counters, const char* symbol,
                       const double* cartesian) {
  std::fprintf(fp, "%-6s%5d %2s%-2X %3.3s %1s%4d    %8.3f%8.3f%8.3f%6.2f%6.2f%10s%2s%2s\n", "ATOM",
               counters.serial, symbol, counters.atom_name, "MOL", " ", counters.residue,
               cartesian[0], cartesian[1], cartesian[2], kPdbOccupancy, kPdbTemperatureFactor, "",
               symbol, "");
}

}  // namespace

void FileIO::write_supercell_pdb(const char* path, int nmol, const int* natoms,
                                 const int* const* atypes, const double* const* x_s, int na,
                                 int nb, int nc) {
  OutputFile out = open_output_file(path, place::kSupercellPdbOpen, OpenFailure::kBareOnStdout);
  FILE* fp = out.get();
  char now[kDateTimeBufferSize];
  get_now_date_time(now);
  std::fprintf(fp, "REMARK   CIRVA PDB file\nREMARK   Created:  %s\n", now);
  // CRYST1: a, b, c (9.3f), alpha, beta, gamma (7.2f), blank, space group (11, left), Z (4): 70.
  std::fprintf(fp, "CRYST1%9.3f%9.3f%9.3f%7.2f%7.2f%7.2f %-11s%4d\n",
               static_cast<double>(na) * cell_latt[0], static_cast<double>(nb) * cell_latt[1],
               static_cast<double>(nc) * cell_latt[2], cell_latt[3], cell_latt[4], cell_latt[5],
               kPdbSpaceGroup, kPdbZValue);
  PdbCounters counters;
  for (int kc = 0; nmol > 0 && kc < nc; kc++) {
    for (int kb = 0; kb < nb; kb++) {
      for (int ka = 0; ka < na; ka++) {
        for (int m = 0; m < nmol; m++) {
          counters.next_residue();
          for (int i = 0; i < natoms[m]; i++) {
            const double* x = x_s[m] + 3 * static_cast<size_t>(i);
            const double position[3] = {ka + x[0], kb + x[1], kc + x[2]};
            double cartesian[3];
            coord_f2c(position, cartesian);
            char symbol[3];
            find_element_name_from_index(atypes[m][i], symbol);  // fatal outside the table
            counters.next_atom();
            write_atom_record(fp, counters, symbol, cartesian);
          }
        }
      }
    }
  }
  std::fputs("TER\n", fp);
  out.commit();
}
