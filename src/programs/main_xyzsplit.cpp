// xyzsplit: a CIF crystal becomes one XYZ file per whole molecule of its unit cell.
#include "programs/program_shell.h"

using namespace durezuzir;

int main(int argc, char** argv) {
  const UsageText usage = {"Split cif crystal file to separated xyz files.",
                           "input.cif [outstub] [opts]",
                           "    outstub  : default to input file stub"};
  return run_split_program(argc, argv, usage, "xyz files", &FileIO::write_xyzsplit);
}
