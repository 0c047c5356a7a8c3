// Every corpus file through the programs that read its kind: each run either completes with
// its output files or stops with a documented fatal error; none crashes or trips a sanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// Header that every documented fatal error prints first on standard output.
const char* const kErrorHeader = "\nERROR  durezuzir : ";
// Report line per run: program, corpus file name, outcome.
const char* const kReportLineFormat = "%-10s %-64s %s\n";

std::vector<std::string> corpus_files(const std::string& kind, const std::string& extension) {
  std::vector<std::string> files;
  const fs::path dir = fs::path(CV_CORPUS) / kind;
  if (!fs::is_directory(dir)) return files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() == extension) files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool has_sanitizer_report(const std::string& err) {
  return err.find("Sanitizer") != std::string::npos ||
         err.find("runtime error:") != std::string::npos;
}

// The first line of the message after the error header, for the report.
std::string fatal_message(const std::string& out) {
  const std::string::size_type at = out.find(kErrorHeader);
  if (at == std::string::npos) return std::string();
  std::istringstream in(out.substr(at + 1));
  std::string header;
  std::string message;
  std::getline(in, header);
  std::getline(in, message);
  return header + " " + message;
}

// The files that a completed run must have written, from its command line and its output.
std::vector<std::string> expected_outputs(const std::string& program, const ProgramRun& run) {
  if (program == "symexpand") return {"out.cif"};
  if (program == "pdbcryst") return {"test.xyz", "out.cif"};
  std::vector<std::string> names;  // xyzsplit and molsplit: one "  <name>" line per molecule
  std::istringstream in(run.out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 6, "  out_") == 0) names.push_back(line.substr(2));
  }
  return names;
}

// Runs program on one corpus file in a fresh folder, checks the outcome, returns a report line.
std::string check_corpus_run(const std::string& program, const std::string& input) {
  TempDir dir;
  const std::string name = fs::path(input).filename().string();
  write_file(dir.file(name), read_file(input));
  const std::vector<std::string> args =
      program == "xyzsplit" || program == "molsplit" ? std::vector<std::string>{name, "out"}
                                                      : std::vector<std::string>{name, "out.cif"};
  const ProgramRun run = run_program(program, args, dir.path());
  SCOPED_TRACE(program + " " + name);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.signal, 0) << "ended by a signal";
  EXPECT_FALSE(has_sanitizer_report(run.err)) << run.err;
  if (run.status == 0) {
    const std::vector<std::string> outputs = expected_outputs(program, run);
    if (program == "xyzsplit" || program == "molsplit") {
      EXPECT_NE(run.out.find("Successfully done.\n"), std::string::npos);
      const std::string molecules = std::to_string(outputs.size()) + " molecule files";
      for (const std::string& f : outputs) EXPECT_TRUE(fs::is_regular_file(dir.file(f))) << f;
      return "done, " + molecules;
    }
    for (const std::string& f : outputs) EXPECT_TRUE(fs::is_regular_file(dir.file(f))) << f;
    return "done";
  }
  EXPECT_TRUE(run.status == 255 || run.status == 1) << "status " << run.status;
  EXPECT_NE(run.out.find(kErrorHeader), std::string::npos) << "no error header:\n" << run.out;
  return "status " + std::to_string(run.status) + ": " + fatal_message(run.out);
}

void run_corpus(const std::string& kind, const std::string& extension,
                const std::vector<std::string>& programs) {
  const std::vector<std::string> files = corpus_files(kind, extension);
  if (files.empty()) GTEST_SKIP() << "no corpus files in " << CV_CORPUS << "/" << kind;
  for (const std::string& file : files) {
    for (const std::string& program : programs) {
      const std::string report = check_corpus_run(program, file);
      const std::string name = fs::path(file).filename().string();
      std::printf(kReportLineFormat, program.c_str(), name.c_str(), report.c_str());
    }
  }
}

TEST(CorpusProgramsTest, CifFilesThroughTheThreeCifPrograms) {
  run_corpus("cif", ".cif", {"xyzsplit", "molsplit", "symexpand"});
}

TEST(CorpusProgramsTest, PdbFilesThroughPdbcryst) { run_corpus("pdb", ".pdb", {"pdbcryst"}); }

}  // namespace
