// The run shared by xyzsplit and molsplit: a CIF crystal becomes one file per whole molecule.
#ifndef PROGRAMS_SPLIT_PROGRAM_H
#define PROGRAMS_SPLIT_PROGRAM_H

#include <string>

#include "fileio.h"
#include "name_edits.h"
#include "program_shell.h"

// The FileIO step that writes the files of one split.
using SplitStep = void (FileIO::*)(const char* cif_path, const char* out_stub, bool verbose,
                                   bool write_bond_files);

// Frame, then the split of argv[1] to files named by argv[2] or by the input's stub; what names
// the kind of files in the progress line.
inline int run_split_program(int argc, char** argv, HelpPrompts help, const char* what,
                             SplitStep split) {
  const FrameOutcome frame = run_frame(argc, argv, help, false);
  if (!frame.run) return frame.status;
  FileIO fio;
  // Positional arguments are taken by place, whatever they look like (an option included).
  const std::string input = argv[1];
  const std::string stub = argc > 2 ? std::string(argv[2]) : remove_filename_extension(input);
  print_progress_line("Split " + input + " to separated " + what + "...");
  (fio.*split)(input.c_str(), stub.c_str(), frame.options.verbose, false);
  print_progress_line("Successfully done.");
  return 0;
}

#endif
