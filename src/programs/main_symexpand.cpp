// symexpand: a CIF crystal becomes one P1 CIF file of its unit cell with whole molecules.
#include "fileio.h"
#include "programs/program_shell.h"

using namespace durezuzir;

int main(int argc, char** argv) {
  const UsageText usage = {"Make the input cif file to output cif file with space group P1",
                           "input.cif output_P1.cif [opts]", "    -verbose  : output verbosely"};
  const FrameOutcome frame = run_frame(argc, argv, usage, true);
  if (!frame.run) return frame.status;
  FileIO fio;
  // Both names are taken by place, whatever they look like (an option included).
  run_conversion(argv[1],
                 [&] { fio.write_cif_unwrap(argv[1], argv[2], frame.options.verbose, false); });
  return 0;
}
