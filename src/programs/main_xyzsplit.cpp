// xyzsplit: a CIF crystal becomes one XYZ file per whole molecule of its unit cell.
#include <string>

#include "fileio.h"
#include "name_edits.h"
#include "program_shell.h"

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
  const FrameOutcome frame = run_frame(argc, argv, help_prompts, false);
  if (!frame.run) return frame.status;
  FileIO fio;
  // Positional arguments are taken by place, whatever they look like (an option included).
  const std::string input = argv[1];
  const std::string stub = argc > 2 ? std::string(argv[2]) : remove_filename_extension(input);
  print_progress_line("Split " + input + " to separated xyz files...");
  fio.write_xyzsplit(input.c_str(), stub.c_str(), frame.options.verbose, false);
  print_progress_line("Successfully done.");
  return 0;
}
