// The PDB reader followed by the XYZ and CIF writers, as pdbcryst runs them.
#include <string>

#include "fileio.h"
#include "fuzz_support.h"

using namespace durezuzir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_run_on_file(data, size, "input.pdb", [](const std::string& dir, const std::string& path) {
    FileIO io;
    io.read_data_pdb(path.c_str());
    fuzz_require_finite(io.cif_x, "cif_x");
    fuzz_require_finite(io.cif_x_s, "cif_x_s");
    io.write_data_xyz((dir + "/test.xyz").c_str());
    io.write_data_cif((dir + "/out.cif").c_str(), true);
  });
  return 0;
}
