// The MDL mol reader (V2000 and V3000) into molecule 0, then the mol writer on what it read.
#include <string>

#include "fileio.h"
#include "fuzz_support.h"

using namespace durezuzir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_run_on_file(data, size, "input.mol", [](const std::string& dir, const std::string& path) {
    FileIO io;
    io.read_data_mol(path.c_str(), 0, true);
    fuzz_require_finite(io.mol_x[0], "mol_x");
    io.write_data_mol((dir + "/out.mol").c_str(), io.mol_natoms[0], io.mol_atypes[0].data(),
                      io.mol_x[0].data());
  });
  return 0;
}
