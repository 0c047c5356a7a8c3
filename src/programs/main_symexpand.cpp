// symexpand: a CIF crystal becomes one P1 CIF file of its unit cell with whole molecules.
#include <string>

#include "fileio.h"
#include "program_shell.h"

namespace {

void help_prompts(const std::string& name) {
  print_usage_line("Make the input cif file to output cif file with space group P1");
  print_usage_line("");
  print_usage_line("Usage: " + name + " input.cif output_P1.cif [opts]");
  print_usage_line("    -verbose  : output verbosely");
  print_usage_line("");
}

}  // namespace

int main(int argc, char** argv) {
  const FrameOutcome frame = run_frame(argc, argv, help_prompts, true);
  if (!frame.run) return frame.status;
  FileIO fio;
  // Both names are taken by place, whatever they look like (an option included).
  fio.write_cif_unwrap(argv[1], argv[2], frame.options.verbose, false);
  return 0;
}
