// Every P1 file that symexpand writes from the corpus is read by a strict CIF parser (gemmi),
// when python3 with gemmi is installed (apt-get install -y python3-gemmi).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;

// The Python interpreters tried in turn: the one on the PATH, then the system's own.
const char* const kPythonCandidates[] = {"python3", "/usr/bin/python3"};

// Output of a shell command, standard error included, and whether it exited with status 0.
struct CommandResult {
  bool ok = false;
  std::string output;
};

CommandResult run_command(const std::string& command) {
  CommandResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.output.append(buffer, n);
  result.ok = ::pclose(pipe) == 0;
  return result;
}

// A Python that imports gemmi, or an empty text.
std::string python_with_gemmi() {
  for (const char* python : kPythonCandidates) {
    if (run_command(std::string(python) + " -c 'import gemmi'").ok) return python;
  }
  return std::string();
}

std::vector<std::string> corpus_cifs() {
  std::vector<std::string> files;
  const fs::path dir = fs::path(CV_CORPUS) / "cif";
  if (!fs::is_directory(dir)) return files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() == ".cif") files.push_back(e.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(CorpusStrictCif, GemmiReadsEveryP1FileOfSymexpand) {
  const std::vector<std::string> inputs = corpus_cifs();
  if (inputs.empty()) GTEST_SKIP() << "no corpus at " << CV_CORPUS;
  const std::string python = python_with_gemmi();
  if (python.empty()) GTEST_SKIP() << "python3 with gemmi is not installed";
  int checked = 0;
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    TempDir dir;
    write_file(dir.file("in.cif"), read_file(input));
    const ProgramRun run = run_program("symexpand", {"in.cif", "out.cif"}, dir.path());
    ASSERT_TRUE(run.started);
    ASSERT_EQ(run.signal, 0);
    if (run.status != 0) continue;  // a fatal error writes no P1 file
    const CommandResult parsed =
        run_command(python + " -c 'import gemmi, sys; gemmi.cif.read_file(sys.argv[1])' '" +
                    dir.file("out.cif") + "'");
    EXPECT_TRUE(parsed.ok) << parsed.output;
    checked++;
  }
  EXPECT_GT(checked, 0) << "no corpus file converted";
}

}  // namespace
