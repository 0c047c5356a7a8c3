// programs/: the four mains and the frame they share. It includes util/, fileio.h and its own
// folder, never a stage's header.
// The frame shared by the four programs: program name, option scan and usage-text lines.
#ifndef PROGRAMS_PROGRAM_SHELL_H
#define PROGRAMS_PROGRAM_SHELL_H

#include <string>

#include "fileio.h"
#include "util/run_step.h"

namespace durezuzir {

// What the option scan found over all arguments, positional ones included.
struct ShellOptions {
  bool verbose = false;  // an argument began with "-verbose"
  bool help = false;     // an argument began with "-h" or "--help"
};

// One progress line of a program, ended by a newline and a flush.
void print_progress_line(const std::string& text);

// A program's five-line usage text: purpose, an empty line, "Usage: <name> <arguments>", the
// option line, an empty line.
struct UsageText {
  const char* purpose;
  const char* arguments;
  const char* option_line;
};

// How the frame ended: run the conversion with these options, or end with status.
struct FrameOutcome {
  bool run = false;
  int status = 0;
  ShellOptions options;
};

// Frame of every program: the signal cleanup of unfinished outputs, the banner, then name,
// argument count, option scan, and (when the output name is required) the second count check. A
// usage text is printed at most once.
FrameOutcome run_frame(int argc, char** argv, const UsageText& usage, bool output_required);

// Calls run(), the conversion of the input file; memory that runs out in it, wherever, ends the
// run with the fatal error that names the step (see run_step.h).
template <class Run>
void run_conversion(const char* input, Run run) {
  run_reporting_memory([&] {
    const RunStep step("the conversion", input);
    run();
  });
}

// The FileIO step that writes the files of one split.
using SplitStep = void (FileIO::*)(const char* cif_path, const char* out_stub, bool verbose,
                                   bool write_bond_files);

// The run of xyzsplit and molsplit: frame, then the split of argv[1] to files named by argv[2] or
// by the input's stub; what names the kind of files in the progress line.
int run_split_program(int argc, char** argv, const UsageText& usage, const char* what,
                      SplitStep split);

}  // namespace durezuzir

#endif
