// The programs on outputs that fail or that are no plain files: a full device or disk stops the
// run with status 255 and leaves no cut file; a link's file is replaced and the link stays, and
// devices are written through and stay.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run_program.h"
#include "tmpfs_mount.h"

namespace {

const char* const kUreaCif = "examples/urea.cif";
const char* const kUreaPdb = "examples/urea.pdb";

// Builds the expected error text for a write that fails with ENOSPC; the path appears exactly as
// it was passed to the program, relative or absolute.
std::string write_failure(const std::string& path) {
  return "ERROR  durezuzir : fileio : line 5600 : \nFailed to write output file \"" + path +
         "\": No space left on device\n";
}

std::string golden_file(const std::string& case_name, const std::string& name) {
  return read_file(golden_dir(case_name) + "/files/" + name);
}

// Uses lstat, so a link reports S_IFLNK rather than its target's type, and masks st_mode down to
// the type bits; if lstat fails, the failed expectation is recorded and 0 is returned.
mode_t file_type(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & S_IFMT;
}

// A fresh folder holding a copy of one repository file.
struct RunFolder {
  TempDir dir;
  std::string input;
  // The copy keeps only the file name of the repository path; dir is declared before input, so the
  // folder exists before the body writes into it.
  explicit RunFolder(const std::string& repo_file)
      : input(std::filesystem::path(repo_file).filename().string()) {
    write_file(dir.file(input), read_file(repo_path(repo_file)));
  }
};

struct DeviceCase {
  const char* program;
  const char* input;
  std::set<std::string> kept;  // files completed before the failure, which stay
};

TEST(OutputFailures, FullDeviceStopsTheRunWithStatus255) {
  const DeviceCase cases[] = {
      {"symexpand", kUreaCif, {}},
      {"pdbcryst", kUreaPdb, {"test.xyz"}},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.program);
    RunFolder run_dir(c.input);
    // Writes to /dev/full fail with ENOSPC, which gives the no-space error text.
    const ProgramRun run = run_program(c.program, {run_dir.input, "/dev/full"}, run_dir.dir.path());
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find(write_failure("/dev/full")), std::string::npos) << run.out;
    std::set<std::string> expected = c.kept;
    expected.insert(run_dir.input);
    // Only the input and any completed files remain, so no temporary is left behind.
    EXPECT_EQ(names_in(run_dir.dir.path()), expected);
  }
}

TEST(OutputFailures, SplitIntoAFullFolderStopsBeforeSuccess) {
  for (const char* program : {"xyzsplit", "molsplit"}) {
    SCOPED_TRACE(program);
    // Each program gets its own fresh tmpfs, which is filled before the run so that the first
    // molecule file cannot be written.
    ScopedTmpfs disk;
    CV_REQUIRE_TMPFS(disk);
    ASSERT_TRUE(disk.fill());
    RunFolder run_dir(kUreaCif);
    const std::string extension = std::string(program) == "xyzsplit" ? ".xyz" : ".mol";
    const ProgramRun run =
        run_program(program, {run_dir.input, disk.file("u")}, run_dir.dir.path());
    EXPECT_EQ(run.status, 255);
    // The failure names u_01, so the run stops at the first molecule file.
    EXPECT_NE(run.out.find(write_failure(disk.file("u_01" + extension))), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("Successfully done."), std::string::npos);
    // Only the filler is left on the disk, with no partial molecule file beside it.
    EXPECT_EQ(disk.names(), std::set<std::string>{kTmpfsFillerName});
  }
}

TEST(OutputFailures, OutputNamingTheInputOnAFullDiskKeepsTheInput) {
  ScopedTmpfs disk;
  CV_REQUIRE_TMPFS(disk);
  const std::string input = read_file(repo_path(kUreaCif));
  write_file(disk.file("x.cif"), input);
  ASSERT_TRUE(disk.fill());
  // The run starts in the tmpfs folder, so input and output are both the relative name x.cif, as
  // shown in the error.
  const ProgramRun run = run_program("symexpand", {"x.cif", "x.cif"}, disk.path());
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.out.find(write_failure("x.cif")), std::string::npos) << run.out;
  // The failed write leaves the input byte for byte as it was.
  EXPECT_EQ(read_file(disk.file("x.cif")), input);
  EXPECT_EQ(disk.names(), (std::set<std::string>{kTmpfsFillerName, "x.cif"}));
}

TEST(OutputFailures, LinksLeadToTheirFilesAndDevicesAreWrittenThrough) {
  RunFolder run_dir(kUreaCif);
  const TempDir& dir = run_dir.dir;
  const std::string expected = golden_file("symexpand_urea", "urea_P1.cif");
  // A link to a file that does not exist yet, and one to a file that does.
  ASSERT_EQ(::symlink("new.cif", dir.file("to_new.cif").c_str()), 0);
  write_file(dir.file("old.cif"), "old\n");
  ASSERT_EQ(::symlink("old.cif", dir.file("to_old.cif").c_str()), 0);
  // to_new.cif points at a missing file and to_old.cif at an existing one; both runs must end with
  // the link itself still in place.
  for (const char* link : {"to_new.cif", "to_old.cif"}) {
    SCOPED_TRACE(link);
    const ProgramRun run = run_program("symexpand", {run_dir.input, link}, dir.path());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(file_type(dir.file(link)), S_IFLNK);
    EXPECT_EQ(mask_creation_date(read_file(dir.file(link))), expected);
  }
  // The first run created new.cif behind its link as a regular file.
  EXPECT_EQ(file_type(dir.file("new.cif")), S_IFREG);
  const ProgramRun run = run_program("symexpand", {run_dir.input, "/dev/null"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  // /dev/null is written through and stays a character device.
  EXPECT_EQ(file_type("/dev/null"), S_IFCHR);
  // The links, their targets and the input are the only names in the folder, so no temporary is
  // left.
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"new.cif", "old.cif", "to_new.cif", "to_old.cif", "urea.cif"}));
}

TEST(OutputFailures, SuccessfulRunReplacesOldOutputsAndLeavesNoTemporary) {
  RunFolder run_dir(kUreaCif);
  const TempDir& dir = run_dir.dir;
  const std::string expected = golden_file("symexpand_urea", "urea_P1.cif");
  // The old output is 100000 bytes, larger than the new one, so any leftover tail of the old
  // content would make the comparison fail; its mode 0640 must carry over to the new file.
  write_file(dir.file("out.cif"), std::string(100000, 'o'));
  ASSERT_EQ(::chmod(dir.file("out.cif").c_str(), 0640), 0);
  const ProgramRun run = run_program("symexpand", {run_dir.input, "out.cif"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(mask_creation_date(read_file(dir.file("out.cif"))), expected);
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("out.cif").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640U);
  // An output that names the input replaces it once the input has been read.
  const ProgramRun same = run_program("symexpand", {run_dir.input, run_dir.input}, dir.path());
  EXPECT_EQ(same.status, 0) << same.out;
  EXPECT_EQ(mask_creation_date(read_file(dir.file(run_dir.input))), expected);
  // After both runs only the two outputs remain, with no temporary.
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"out.cif", "urea.cif"}));
}

}  // namespace
