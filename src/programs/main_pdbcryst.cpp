// pdbcryst: a PDB file becomes a P1 CIF file with fractional coordinates, and "test.xyz".
#include "fileio.h"
#include "program_shell.h"

namespace {

// XYZ copy of the structure, always written into the working directory.
const char* const kPdbXyzName = "test.xyz";

}  // namespace

int main(int argc, char** argv) {
  const UsageText usage = {"Convert PDB file to CIF file", "input.pdb output.cif [opts]",
                           "    -verbose  : output verbosely"};
  // "-verbose" is recognised by the scan but has no effect here.
  const FrameOutcome frame = run_frame(argc, argv, usage, true);
  if (!frame.run) return frame.status;
  FileIO fio;
  run_conversion(argv[1], [&] {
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
