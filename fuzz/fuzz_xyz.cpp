// The XYZ reader, then the XYZ writer on what it read.
#include <string>

#include "fileio.h"
#include "fuzz_support.h"

using namespace durezuzir;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_run_on_file(data, size, "input.xyz", [](const std::string& dir, const std::string& path) {
    FileIO io;
    io.read_data_xyz(path.c_str());
    fuzz_require_finite(io.cif_x, "cif_x");
    io.write_data_xyz((dir + "/out.xyz").c_str());
  });
  return 0;
}
