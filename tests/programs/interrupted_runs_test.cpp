// Runs that a signal ends while an output file is being written: the temporary file goes, the
// file it was to replace stays as it was, and the process ends by the signal, as a shell sees it.
// A library preloaded into the programs raises the signal at an exact point of the first
// temporary file's life; a file-size limit makes the write itself raise SIGXFSZ.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run_program.h"
#include "scoped_env.h"

namespace {

const std::string kRaiseLibrary = std::string(CV_BIN_DIR) + "/libraise_signal_preload.so";
const char* const kUreaCif = "examples/urea.cif";
const char* const kUreaPdb = "examples/urea.pdb";
const char* const kOldText = "old\n";

struct SignalCase {
  const char* name;
  const char* program;
  std::vector<std::string> args;
  const char* input;        // repository file copied into the run folder
  const char* target;       // output that exists with kOldText before the run ("": none)
  int sig;
  const char* point;        // where the preloaded library raises it
  std::set<std::string> left;  // every name in the folder afterwards
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

std::vector<SignalCase> signal_cases() {
  const std::set<std::string> cif_out = {"out.cif", "urea.cif"};
  return {
      {"symexpand_int", "symexpand", {"urea.cif", "out.cif"}, kUreaCif, "out.cif", SIGINT,
       "created", cif_out},
      {"symexpand_term", "symexpand", {"urea.cif", "out.cif"}, kUreaCif, "out.cif", SIGTERM,
       "created", cif_out},
      {"symexpand_hup", "symexpand", {"urea.cif", "out.cif"}, kUreaCif, "out.cif", SIGHUP,
       "created", cif_out},
      {"symexpand_pipe", "symexpand", {"urea.cif", "out.cif"}, kUreaCif, "out.cif", SIGPIPE,
       "created", cif_out},
      // The temporary is complete but not yet in place: it goes, the old file stays.
      {"symexpand_before_rename", "symexpand", {"urea.cif", "out.cif"}, kUreaCif, "out.cif",
       SIGTERM, "renaming", cif_out},
      {"xyzsplit_first_molecule", "xyzsplit", {"urea.cif"}, kUreaCif, "", SIGINT, "created",
       {"urea.cif"}},
      {"molsplit_first_molecule", "molsplit", {"urea.cif", "m"}, kUreaCif, "m_01.mol", SIGTERM,
       "renaming", {"m_01.mol", "urea.cif"}},
      {"pdbcryst_test_xyz", "pdbcryst", {"urea.pdb", "out.cif"}, kUreaPdb, "test.xyz", SIGHUP,
       "created", {"test.xyz", "urea.pdb"}},
  };
}

class InterruptedRunTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(InterruptedRunTest, SignalRemovesTheTemporaryAndEndsTheRun) {
  const SignalCase& c = GetParam();
  TempDir dir;
  write_file(dir.file(std::filesystem::path(c.input).filename().string()),
             read_file(repo_path(c.input)));
  if (*c.target != '\0') write_file(dir.file(c.target), kOldText);
  const ScopedPreload preload(kRaiseLibrary);
  const ScopedEnv at("CV_RAISE_AT", c.point);
  const ScopedEnv sig("CV_RAISE_SIGNAL", std::to_string(c.sig));
  const ProgramRun run = run_program(c.program, c.args, dir.path());
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.signal, c.sig) << "status " << run.status << "\n" << run.out << run.err;
  EXPECT_EQ(names_in(dir.path()), c.left);
  if (*c.target != '\0') {
    EXPECT_EQ(read_file(dir.file(c.target)), kOldText);
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRunTest, ::testing::ValuesIn(signal_cases()),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                           return std::string(info.param.name);
                         });

// A signal just after the rename finds the file finished: it stays, whole, and nothing else.
TEST(InterruptedRun, SignalAfterTheRenameKeepsTheFinishedFile) {
  TempDir dir;
  write_file(dir.file("urea.cif"), read_file(repo_path(kUreaCif)));
  write_file(dir.file("out.cif"), kOldText);
  const ScopedPreload preload(kRaiseLibrary);
  const ScopedEnv at("CV_RAISE_AT", "renamed");
  const ScopedEnv sig("CV_RAISE_SIGNAL", std::to_string(SIGINT));
  const ProgramRun run = run_program("symexpand", {"urea.cif", "out.cif"}, dir.path());
  EXPECT_EQ(run.signal, SIGINT);
  EXPECT_EQ(mask_creation_date(read_file(dir.file("out.cif"))),
            read_file(golden_dir("symexpand_urea") + "/files/urea_P1.cif"));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"out.cif", "urea.cif"}));
}

// The case of the report: out.cif links to the input, and the run is stopped while it writes.
// The input stays whole and the link stays a link.
TEST(InterruptedRun, StoppedWriteThroughALinkToTheInputKeepsTheInput) {
  TempDir dir;
  const std::string input = read_file(repo_path(kUreaCif));
  write_file(dir.file("in.cif"), input);
  ASSERT_EQ(::symlink("in.cif", dir.file("out.cif").c_str()), 0);
  for (const char* point : {"created", "renaming"}) {
    SCOPED_TRACE(point);
    const ScopedPreload preload(kRaiseLibrary);
    const ScopedEnv at("CV_RAISE_AT", point);
    const ScopedEnv sig("CV_RAISE_SIGNAL", std::to_string(SIGINT));
    const ProgramRun run = run_program("symexpand", {"in.cif", "out.cif"}, dir.path());
    EXPECT_EQ(run.signal, SIGINT);
    EXPECT_EQ(read_file(dir.file("in.cif")), input);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.cif", "out.cif"}));
  }
  // Uninterrupted, the run replaces the input behind the link and keeps the link.
  const ProgramRun run = run_program("symexpand", {"in.cif", "out.cif"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  struct stat st {};
  ASSERT_EQ(::lstat(dir.file("out.cif").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(mask_creation_date(read_file(dir.file("in.cif"))),
            read_file(golden_dir("symexpand_urea") + "/files/urea_P1.cif"));
}

// A P1 crystal of n x n x n carbon atoms 3 angstrom apart, each a molecule of its own.
std::string carbon_grid_cif(int n) {
  const double edge = 3.0 * n;
  char line[128];
  std::string s = "data_grid\n";
  for (const char* tag : {"_cell_length_a", "_cell_length_b", "_cell_length_c"}) {
    std::snprintf(line, sizeof line, "%s %.1f\n", tag, edge);
    s += line;
  }
  s += "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
  s += "loop_\n_symmetry_equiv_pos_as_xyz\n'x, y, z'\n";
  s += "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
       "_atom_site_fract_y\n_atom_site_fract_z\n";
  int label = 0;
  for (int i = 0; i < n; i++) {
    for (int j = 0; j < n; j++) {
      for (int k = 0; k < n; k++) {
        std::snprintf(line, sizeof line, "C%d C %.6f %.6f %.6f\n", ++label, (i + 0.5) / n,
                      (j + 0.5) / n, (k + 0.5) / n);
        s += line;
      }
    }
  }
  return s;
}

// The file-size limit of the programs started while it lives (`ulimit -f`), in bytes.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    set_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0 && bytes <= old_.rlim_max;
    if (!set_) return;
    const struct rlimit limit = {bytes, old_.rlim_max};
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~ScopedFileSizeLimit() {
    if (set_) ::setrlimit(RLIMIT_FSIZE, &old_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  struct rlimit old_ {};
  bool set_ = false;
};

// Under `ulimit -f` the output outgrows the limit half-way: SIGXFSZ, no cut temporary, the old
// output as it was.
TEST(InterruptedRun, FileSizeLimitLeavesTheOldOutput) {
  const rlim_t kLimit = 16 * 1024;  // above what the programs print, below the CIF
  TempDir dir;
  write_file(dir.file("grid.cif"), carbon_grid_cif(8));
  write_file(dir.file("out.cif"), kOldText);
  ProgramRun run;
  {
    const ScopedFileSizeLimit limit(kLimit);
    if (!limit.set()) GTEST_SKIP() << "the file-size limit cannot be set here";
    run = run_program("symexpand", {"grid.cif", "out.cif"}, dir.path());
  }
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.signal, SIGXFSZ) << "status " << run.status << "\n" << run.out << run.err;
  EXPECT_EQ(read_file(dir.file("out.cif")), kOldText);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"grid.cif", "out.cif"}));
  // Without the limit the same run writes more than the limit: the test asked for a cut.
  const ProgramRun whole = run_program("symexpand", {"grid.cif", "out.cif"}, dir.path());
  ASSERT_EQ(whole.status, 0) << whole.out;
  EXPECT_GT(read_file(dir.file("out.cif")).size(), kLimit);
}

}  // namespace
