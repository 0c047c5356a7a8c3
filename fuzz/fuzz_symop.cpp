// One symmetry-operation text: parsed alone, then used to expand a two-atom cell to P1.
#include <string>

#include "fileio.h"
#include "fuzz_support.h"

using namespace durezuzir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz_run_guarded([&] {
    FileIO io;
    SymOp op{};
    io.ParseTransformString(text, op);
    io.natoms_cif = 2;
    io.cif_atypes = {6, 8};
    io.cif_bond_radius = {0.77, 0.66};
    io.cif_x_s = {0.1, 0.2, 0.3, 0.0, 0.5, 0.9999999};
    io.spacegroup_ops = {"x,y,z", text};
    io.make_spacegroup_P1(3);
  });
  return 0;
}
