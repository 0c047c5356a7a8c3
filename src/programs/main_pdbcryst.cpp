// pdbcryst: a PDB file becomes a P1 CIF file with fractional coordinates, and "test.xyz".
#include <string>

#include "fileio.h"
#include "program_shell.h"

namespace {

// XYZ copy of the structure, always written into the working directory.
const char* const kPdbXyzName = "test.xyz";

void help_prompts(const std::string& name) {
  print_usage_line("Convert PDB file to CIF file");
  print_usage_line("");
  print_usage_line("Usage: " + name + " input.pdb output.cif [opts]");
  print_usage_line("    -verbose  : output verbosely");
  print_usage_line("");
}

}  // namespace

int main(int argc, char** argv) {
  // "-verbose" is recognised by the scan but has no effect here.
  const FrameOutcome frame = run_frame(argc, argv, help_prompts, true);
  if (!frame.run) return frame.status;
  FileIO fio;
  fio.read_data_pdb(argv[1]);
  fio.write_data_xyz(kPdbXyzName);
  fio.write_data_cif(argv[2], true);
  return 0;
}
