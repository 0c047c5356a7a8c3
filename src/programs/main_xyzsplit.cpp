// xyzsplit: a CIF crystal becomes one XYZ file per whole molecule of its unit cell.
#include <string>

#include "program_shell.h"
#include "split_program.h"

namespace {

void help_prompts(const std::string& name) {
  print_usage_line("Split cif crystal file to separated xyz files.");
  print_usage_line("");
  print_usage_line("Usage: " + name + " input.cif [outstub] [opts]");
  print_usage_line("    outstub  : default to input file stub");
  print_usage_line("");
}

}  // namespace

int main(int argc, char** argv) {
  return run_split_program(argc, argv, help_prompts, "xyz files", &FileIO::write_xyzsplit);
}
