// Read errors in the middle of an input file: every reader, run as a process with a preloaded
// library that makes the reads of the input fail with EIO after a given number of bytes, stops
// with a fatal error naming the file and the reason instead of taking the error for the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run_program.h"
#include "scoped_env.h"

namespace {

const std::string kPreloadLibrary = std::string(CV_BIN_DIR) + "/libfail_read_preload.so";

// One reader run as a process: program arguments with the input's name where INPUT stands.
struct ReadErrorCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  std::string input;  // input text; its name in the run folder is input_name
  const char* input_name;
};

void PrintTo(const ReadErrorCase& c, std::ostream* os) { *os << c.name; }

// An XYZ file of n atoms on a line of their own, long enough to need many reads.
std::string many_atoms_xyz(int n) {
  std::string text = std::to_string(n) + "\nmany atoms\n";
  for (int i = 0; i < n; i++)
    text += "C " + std::to_string(i) + ".5 -1.25 " + std::to_string(i % 7) + "\n";
  return text;
}

std::string data_file(const std::string& relative) { return read_file(repo_path(relative)); }

std::vector<ReadErrorCase> read_error_cases() {
  return {
      {"symexpand_cif", "symexpand", {"INPUT", "out.cif"}, data_file("examples/urea.cif"),
       "urea.cif"},
      {"xyzsplit_cif", "xyzsplit", {"INPUT"}, data_file("examples/urea.cif"), "urea.cif"},
      {"pdbcryst_pdb", "pdbcryst", {"INPUT", "out.cif"}, data_file("examples/urea.pdb"),
       "urea.pdb"},
      {"probe_xyz", "read_input_probe", {"xyz", "INPUT"}, many_atoms_xyz(20000), "many.xyz"},
      // Beyond 8 MiB: read in pieces on several threads.
      {"probe_large_xyz", "read_input_probe", {"xyz", "INPUT"}, many_atoms_xyz(480000),
       "large.xyz"},
      {"probe_mol_v2000", "read_input_probe", {"mol", "INPUT"},
       data_file("tests/data/mol_v2000_three_atoms.mol"), "three.mol"},
      {"probe_mol_v3000", "read_input_probe", {"mol", "INPUT"},
       data_file("tests/data/mol_v3000_atoms_bonds.mol"), "v3000.mol"},
  };
}

std::vector<std::string> case_args(const ReadErrorCase& c) {
  std::vector<std::string> args = c.args;
  for (std::string& a : args)
    if (a == "INPUT") a = c.input_name;
  return args;
}

// Runs the case in a fresh folder; fail_after < 0 runs it without the preloaded library.
ProgramRun run_case(const ReadErrorCase& c, long long fail_after, FolderFiles* written) {
  TempDir dir;
  const std::string path = dir.file(c.input_name);
  write_file(path, c.input);
  ProgramRun run;
  if (fail_after < 0) {
    run = run_program(c.program, case_args(c), dir.path());
  } else {
    const ScopedPreload preload(kPreloadLibrary);
    const ScopedEnv watched("CV_FAIL_READ_PATH", path);
    const ScopedEnv after("CV_FAIL_READ_AFTER", std::to_string(fail_after));
    run = run_program(c.program, case_args(c), dir.path());
  }
  *written = written_files(dir.path(), {c.input_name});
  return run;
}

class ReadErrorTest : public ::testing::TestWithParam<ReadErrorCase> {};

// Errors at the first byte, after one byte, in the middle, and at the read that would have found
// the end (and, in a file read in pieces, at the edges of its 4 MiB pieces): each is fatal 5620
// with the bytes read so far, and nothing is written.
TEST_P(ReadErrorTest, AnyFailingReadStopsTheRunNamingTheFile) {
  const ReadErrorCase& c = GetParam();
  const size_t size = c.input.size();
  ASSERT_GT(size, 2u);
  std::vector<size_t> offsets = {0, 1, size / 2, size};
  const size_t piece = size_t{4} << 20;
  if (size > 2 * piece) offsets.insert(offsets.end(), {piece - 1, piece, piece + 1, 2 * piece});
  for (const size_t fail_after : offsets) {
    SCOPED_TRACE("fail after " + std::to_string(fail_after) + " of " + std::to_string(size));
    FolderFiles written;
    const ProgramRun run = run_case(c, static_cast<long long>(fail_after), &written);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find("ERROR  durezuzir : fileio : line 5620 : \n"), std::string::npos)
        << run.out;
    const std::string message = std::string("Failed to read input file \"") + c.input_name +
                                "\" after " + std::to_string(fail_after) +
                                " bytes: Input/output error\n";
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_TRUE(written.empty()) << written.size() << " files written";
  }
}

// With the error one byte past the end the whole file arrives: the run is the run without the
// library, which shows that the library hands every byte through.
TEST_P(ReadErrorTest, ErrorPastTheEndChangesNothing) {
  const ReadErrorCase& c = GetParam();
  FolderFiles plain_files;
  const ProgramRun plain = run_case(c, -1, &plain_files);
  FolderFiles preloaded_files;
  const ProgramRun preloaded =
      run_case(c, static_cast<long long>(c.input.size()) + 1, &preloaded_files);
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_EQ(preloaded.status, 0) << preloaded.out << preloaded.err;
  EXPECT_EQ(preloaded.out, plain.out);
  EXPECT_EQ(preloaded.err, plain.err);
  EXPECT_EQ(preloaded_files.size(), plain_files.size());
  for (const auto& f : plain_files) {
    const auto p = preloaded_files.find(f.first);
    ASSERT_NE(p, preloaded_files.end()) << f.first;
    EXPECT_EQ(mask_creation_date(p->second), mask_creation_date(f.second)) << f.first;
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, ReadErrorTest, ::testing::ValuesIn(read_error_cases()),
                         [](const ::testing::TestParamInfo<ReadErrorCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
