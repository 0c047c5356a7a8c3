// molsplit: a CIF crystal becomes one MDL mol file per whole molecule of its unit cell.
#include "programs/program_shell.h"

using namespace durezuzir;

int main(int argc, char** argv) {
  const UsageText usage = {"Split cif crystal file to separated MDL mol files.",
                           "input.cif [outstub] [opts]",
                           "    outstub  : default to the input file stub"};
  return run_split_program(argc, argv, usage, "MDL mol files", &FileIO::write_molsplit);
}
