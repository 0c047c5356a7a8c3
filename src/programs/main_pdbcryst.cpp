// pdbcryst: a PDB file becomes a P1 CIF file with fractional coordinates, and "test.xyz".
#include <string>

#include "fileio.h"
#include "programs/program_shell.h"
#include "util/fatal.h"
#include "util/output_target.h"

using namespace durezuzir;

namespace {

// XYZ copy of the structure, always written into the working directory.
const char* const kPdbXyzName = "test.xyz";

// Stops before anything is read or written when test.xyz would replace the input, or would be
// replaced by the CIF file: either way a file of the run would be lost.
void refuse_test_xyz_clash(const char* input, const char* output) {
  const char* const roles[] = {"input", "output"};
  const char* const names[] = {input, output};
  for (int i = 0; i < 2; i++) {
    if (!same_replaced_file(kPdbXyzName, names[i])) continue;
    fatal_error(place::kTestXyzClash, std::string("\"") + kPdbXyzName +
                                          "\", written into the working directory, is the same "
                                          "file as the " +
                                          roles[i] + " \"" + names[i] + "\"\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const UsageText usage = {"Convert PDB file to CIF file", "input.pdb output.cif [opts]",
                           "    -verbose  : output verbosely"};
  // "-verbose" is recognised by the scan but has no effect here.
  const FrameOutcome frame = run_frame(argc, argv, usage, true);
  if (!frame.run) return frame.status;
  FileIO fio;
  run_conversion(argv[1], [&] {
    fio.check_cif_output_name(argv[2], false);
    refuse_test_xyz_clash(argv[1], argv[2]);
    {
      const RunStep step("the reading", argv[1]);
      fio.read_data_pdb(argv[1]);
    }
    {
      const RunStep step("the writing", kPdbXyzName);
      fio.write_data_xyz(kPdbXyzName);
    }
    const RunStep step("the writing", argv[2]);
    fio.write_data_cif(argv[2], true);
  });
  return 0;
}
