// The frame shared by the four programs: program name, option scan and usage-text lines.
#ifndef PROGRAMS_PROGRAM_SHELL_H
#define PROGRAMS_PROGRAM_SHELL_H

#include <cstdio>
#include <cstring>
#include <string>

#include "banner.h"
#include "fatal.h"

// Exit status of a run that printed the usage text on request.
constexpr int kStatusHelp = 0;

// The program's name: its first command-line word after the last "/" or "\" (argv[0] may be null).
inline std::string program_name(const char* first_word) {
  if (first_word == nullptr) return std::string();
  const std::string word(first_word);
  const std::string::size_type cut = word.find_last_of("/\\");
  return cut == std::string::npos ? word : word.substr(cut + 1);
}

// True when text begins with prefix; a text shorter than the prefix does not match.
inline bool begins_with(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// What the option scan found over all arguments, positional ones included.
struct ShellOptions {
  bool verbose = false;  // an argument began with "-verbose"
  bool help = false;     // an argument began with "-h" or "--help"
};

// Scans argv[1..argc-1] in order; the first "-h"/"--help" stops the scan, since it ends the run.
inline ShellOptions scan_options(int argc, char** argv) {
  ShellOptions found;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (begins_with(arg, "-verbose")) {
      found.verbose = true;
    } else if (begins_with(arg, "-h") || begins_with(arg, "--help")) {
      found.help = true;
      return found;
    }
  }
  return found;
}

// One usage-text line, ended by a newline and a flush.
inline void print_usage_line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// One progress line of a program, ended by a newline and a flush.
inline void print_progress_line(const std::string& text) { print_usage_line(text); }

// Prints a program's five-line usage text for the given program name.
using HelpPrompts = void (*)(const std::string& name);

// How the frame ended: run the conversion with these options, or end with status.
struct FrameOutcome {
  bool run = false;
  int status = 0;
  ShellOptions options;
};

// Frame of every program: banner first, then name, argument count, option scan, and (when the
// output name is required) the second count check. A usage text is printed at most once.
inline FrameOutcome run_frame(int argc, char** argv, HelpPrompts help, bool output_required) {
  print_CIRVO_title();
  const std::string name = program_name(argc > 0 ? argv[0] : nullptr);
  FrameOutcome outcome;
  if (argc <= 1) {
    help(name);
    outcome.status = kStatusArguments;
    return outcome;
  }
  outcome.options = scan_options(argc, argv);
  if (outcome.options.help) {
    help(name);
    outcome.status = kStatusHelp;
    return outcome;
  }
  if (output_required && argc == 2) {
    help(name);
    outcome.status = kStatusArguments;
    return outcome;
  }
  outcome.run = true;
  return outcome;
}

#endif
