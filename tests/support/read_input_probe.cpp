// Test program: reads one input file with the reader its first argument names (cif, pdb, xyz or
// mol) and prints the atom count read, so that a reader no program runs can be run as a process.
#include <cstdio>
#include <cstring>

#include "fileio.h"

using namespace durezuzir;

namespace {

// Atoms the named reader read from path, or -1 for an unknown reader name.
int read_atoms(const char* reader, const char* path) {
  FileIO io;
  if (std::strcmp(reader, "cif") == 0) {
    io.read_data_cif(path, false);
  } else if (std::strcmp(reader, "pdb") == 0) {
    io.read_data_pdb(path);
  } else if (std::strcmp(reader, "xyz") == 0) {
    io.read_data_xyz(path);
  } else if (std::strcmp(reader, "mol") == 0) {
    io.read_data_mol(path, 0, false);
    return io.mol_natoms[0];
  } else {
    return -1;
  }
  return io.natoms_cif;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: read_input_probe cif|pdb|xyz|mol <path>\n");
    return 2;
  }
  const int natoms = read_atoms(argv[1], argv[2]);
  if (natoms < 0) {
    std::fprintf(stderr, "unknown reader %s\n", argv[1]);
    return 2;
  }
  std::printf("atoms %d\n", natoms);
  return 0;
}
