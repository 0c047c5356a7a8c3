// The frame shared by the four programs.
#include "programs/program_shell.h"

#include <cstdio>
#include <string>

#include "programs/program_heap.h"
#include "util/banner.h"
#include "util/fatal.h"
#include "util/name_edits.h"
#include "util/signal_cleanup.h"
#include "util/trim.h"

namespace durezuzir {

namespace {

// Exit status of a run that printed the usage text on request.
constexpr int kStatusHelp = 0;

// The program's name: its first command-line word after the last "/" or "\" (argv[0] may be null).
std::string program_name(const char* first_word) {
  if (first_word == nullptr) return std::string();
  const std::string word(first_word);
  const std::string::size_type cut = word.find_last_of("/\\");
  return cut == std::string::npos ? word : word.substr(cut + 1);
}

// Scans argv[1..argc-1] in order; the first "-h"/"--help" stops the scan, since it ends the run.
ShellOptions scan_options(int argc, char** argv) {
  ShellOptions found;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (starts_with(arg, "-verbose")) {
      found.verbose = true;
    } else if (starts_with(arg, "-h") || starts_with(arg, "--help")) {
      found.help = true;
      return found;
    }
  }
  return found;
}

void print_line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

void print_usage(const UsageText& usage, const std::string& name) {
  print_line(usage.purpose);
  print_line("");
  print_line("Usage: " + name + " " + usage.arguments);
  print_line(usage.option_line);
  print_line("");
}

}  // namespace

void print_progress_line(const std::string& text) { print_line(text); }

FrameOutcome run_frame(int argc, char** argv, const UsageText& usage, bool output_required) {
  set_up_program_heap();
  // Before any output file exists: a signal then never finds a temporary it does not know.
  install_output_signal_cleanup();
  print_CIRVO_title();
  const std::string name = program_name(argc > 0 ? argv[0] : nullptr);
  FrameOutcome outcome;
  if (argc <= 1) {
    print_usage(usage, name);
    outcome.status = kStatusArguments;
    return outcome;
  }
  outcome.options = scan_options(argc, argv);
  if (outcome.options.help) {
    print_usage(usage, name);
    outcome.status = kStatusHelp;
    return outcome;
  }
  if (output_required && argc == 2) {
    print_usage(usage, name);
    outcome.status = kStatusArguments;
    return outcome;
  }
  outcome.run = true;
  return outcome;
}

int run_split_program(int argc, char** argv, const UsageText& usage, const char* what,
                      SplitStep split) {
  const FrameOutcome frame = run_frame(argc, argv, usage, false);
  if (!frame.run) return frame.status;
  FileIO fio;
  // Positional arguments are taken by place, whatever they look like (an option included).
  const std::string input = argv[1];
  const std::string stub = argc > 2 ? std::string(argv[2]) : remove_filename_extension(input);
  print_progress_line("Split " + input + " to separated " + what + "...");
  run_conversion(input.c_str(),
                 [&] { (fio.*split)(input.c_str(), stub.c_str(), frame.options.verbose, false); });
  print_progress_line("Successfully done.");
  return 0;
}

}  // namespace durezuzir
