// Every writer of the structure library on a device or disk that takes no byte, and writers that
// stop with a fatal error after their file opened: the failure is fatal at its place, names the
// file and the reason, and leaves neither a cut file nor a temporary file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "death.h"
#include "fileio.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"
#include "util/fatal.h"

using namespace durezuzir;

namespace {

namespace fs = std::filesystem;

// These type indices and six coordinates (x, y, z for two atoms) feed every writer case.
// set_structure copies the same six values into both cif_x and cif_x_s.
const int kTypes[2] = {6, 17};
const double kX[6] = {1.5, -2.25, 10.0, 0.25, 0.5, 0.75};
// These are only for output_prin_moment_inertia: three eigenvalues and nine values forming a 3x3
// identity.
const double kEigval[3] = {1, 2, 3};
const double kEigvec[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Two atoms in a 10 x 11 x 12 cell with right angles, as the whole structure and as a molecule.
void set_structure(FileIO& io) {
  const double cell[6] = {10, 11, 12, 90, 90, 90};
  for (int i = 0; i < 6; i++) io.cell_latt[i] = cell[i];
  for (int r = 0; r < 3; r++) {
    // The matrix gets the three cell lengths on its diagonal and zeros elsewhere, matching the
    // 90-degree angles. For this cell it is diag(10, 11, 12).
    for (int c = 0; c < 3; c++) io.latt3x3[r][c] = r == c ? cell[r] : 0.0;
  }
  // natoms_cif must agree with the two types and six coordinates set next.
  io.natoms_cif = 2;
  io.cif_atypes.assign(kTypes, kTypes + 2);
  io.cif_x.assign(kX, kX + 6);
  io.cif_x_s.assign(kX, kX + 6);
}

// Each entry pairs a trace name with one writer call. That lets a loop run every writer on a
// prepared FileIO and path, and SCOPED_TRACE reports which one failed.
struct WriterCase {
  const char* name;
  std::function<void(FileIO&, const char*)> write;
};

// Arrays the writers take without const.
std::vector<int> g_types(kTypes, kTypes + 2);
std::vector<double> g_x(kX, kX + 6);
// These arrays describe one molecule of two atoms as the count and row-pointer arrays the
// unit-cell and supercell writers take. The row pointers point into g_types and g_x, so those
// vectors must keep their size.
int g_natoms[1] = {2};
int* g_type_rows[1] = {g_types.data()};
double* g_x_rows[1] = {g_x.data()};

// Every writer appears once with small arguments. The same table runs on /dev/full, on a filled
// tmpfs, and in a normal directory.
const WriterCase kWriters[] = {
    {"xyz whole", [](FileIO& io, const char* p) { io.write_data_xyz(p); }},
    {"xyz atoms",
     [](FileIO& io, const char* p) { io.write_data_xyz(p, 2, g_types.data(), g_x.data()); }},
    {"mol whole", [](FileIO& io, const char* p) { io.write_data_mol(p); }},
    {"mol atoms",
     [](FileIO& io, const char* p) { io.write_data_mol(p, 2, g_types.data(), g_x.data()); }},
    {"cif", [](FileIO& io, const char* p) { io.write_data_cif(p, true); }},
    {"unit cell cif",
     [](FileIO& io, const char* p) {
       io.write_unitcell_cif(p, 1, g_natoms, g_type_rows, g_x_rows);
     }},
    {"supercell cif",
     [](FileIO& io, const char* p) {
       // Repeats of 2, 1, 1 give two copies of the molecule, so more than one atom row is written
       // before the output fails.
       io.write_supercell_cif(p, 1, g_natoms, g_type_rows, g_x_rows, 2, 1, 1);
     }},
    {"supercell pdb",
     [](FileIO& io, const char* p) {
       io.write_supercell_pdb(p, 1, g_natoms, g_type_rows, g_x_rows, 2, 1, 1);
     }},
    {"gaussian gjf", [](FileIO& io, const char* p) { io.write_data_gjf(p, 2, kTypes, kX); }},
    {"gaussian HL",
     [](FileIO& io, const char* p) {
       io.write_gau_mol_com_HL(p, 2, kTypes, kX, "t", "chk", "b3lyp", 100, 0, 2, "tail\n");
     }},
    {"gaussian RE",
     [](FileIO& io, const char* p) {
       io.write_gau_mol_com_RE(p, 2, kTypes, kX, "t", "chk", "0 1", "b3lyp", 100, 0, 2, "");
     }},
    {"orca HL",
     [](FileIO& io, const char* p) {
       io.write_orca_mol_inp_HL(p, 2, kTypes, kX, 1000, 2, "b3lyp", "def2-svp", "");
     }},
    {"orca RE",
     [](FileIO& io, const char* p) {
       io.write_orca_mol_inp_RE(p, 2, kTypes, kX, 1000, 2, "0 1", "b3lyp", "def2-svp", "");
     }},
    {"qchem HL",
     [](FileIO& io, const char* p) {
       io.write_qchem_mol_inp_HL(p, 2, kTypes, kX, 0, 0, "b3lyp", "sto-3g", "");
     }},
    {"qchem RE",
     [](FileIO& io, const char* p) {
       io.write_qchem_mol_inp_RE(p, 2, kTypes, kX, 0, 0, "0 1", "b3lyp", "sto-3g", "");
     }},
    {"principal moments",
     [](FileIO& io, const char* p) { io.output_prin_moment_inertia(p, kEigval, kEigvec); }},
};

// This is the exact fatal text for a write refused with ENOSPC: the quoted path, then the system
// reason. Every writer is expected to report the same fileio location.
std::string write_failure(const std::string& path) {
  return "ERROR  durezuzir : fileio : line 5600 : \nFailed to write output file \"" + path +
         "\": No space left on device\n";
}

TEST(WriterFailuresDeathTest, EveryWriterOnAFullDeviceStopsNamingTheFile) {
  for (const WriterCase& c : kWriters) {
    SCOPED_TRACE(c.name);
    FileIO io;
    set_structure(io);
    // /dev/full opens fine but fails every write with ENOSPC, so the error only appears when data
    // is written or flushed. The child must exit with status 255.
    EXPECT_FATAL(c.write(io, "/dev/full"), 255, write_failure("/dev/full"));
  }
}

TEST(WriterFailuresDeathTest, EveryWriterOnAFullDiskKeepsTheOldFile) {
  ScopedTmpfs disk;
  CV_REQUIRE_TMPFS(disk);
  const std::string path = disk.file("out");
  write_file(path, "old\n");
  // "out" holds "old\n" before the disk is filled, so a writer has no room to write anything new.
  ASSERT_TRUE(disk.fill());
  for (const WriterCase& c : kWriters) {
    SCOPED_TRACE(c.name);
    FileIO io;
    set_structure(io);
    EXPECT_FATAL(c.write(io, path.c_str()), 255, write_failure(path));
    // The old content must survive and only the filler and "out" may remain. A writer that
    // truncated in place, or left a temporary beside the target, fails here.
    EXPECT_EQ(read_file(path), "old\n");
    EXPECT_EQ(disk.names(), (std::set<std::string>{kTmpfsFillerName, "out"}));
  }
}

TEST(WriterFailures, EveryWriterReplacesAnOldFileAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.file("out");
  for (const WriterCase& c : kWriters) {
    SCOPED_TRACE(c.name);
    // A 100000-byte run of 'o' is written before each writer. Any writer that overwrote without
    // truncating would leave a tail of it behind.
    write_file(path, std::string(100000, 'o'));
    FileIO io;
    set_structure(io);
    c.write(io, path.c_str());
    const std::string text = read_file(path);
    EXPECT_FALSE(text.empty());
    // The search looks for a run of 100 'o' characters, which no writer's output is expected to
    // contain.
    EXPECT_EQ(text.find('o' + std::string(99, 'o')), std::string::npos);
    // Only "out" may remain, so any temporary a writer made must be gone after a successful write.
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out"});
  }
}

TEST(WriterFailuresDeathTest, BondListAndCellVectorFilesOnAFullDisk) {
  ScopedTmpfs disk;
  CV_REQUIRE_TMPFS(disk);
  ASSERT_TRUE(disk.fill());
  struct Case {
    std::string cif;
    std::string first_file;
  };
  const Case cases[] = {
      {std::string(CV_TEST_DATA) + "/cif_atoms_after_symops.cif", "mol1_bonds.dat"},
      {std::string(CV_TEST_DATA) + "/cif_cell_without_atoms.cif", "cellvec.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cif);
    FileIO io;
    io.output_dir = disk.path();
    // input_mode 2 makes read_crystal_strcuture_files write its outputs under output_dir. A CIF
    // with atoms writes mol1_bonds.dat first, and one with only a cell writes cellvec.dat first.
    io.read_data_cif(c.cif.c_str(), false);
    io.input_mode = 2;
    EXPECT_FATAL(io.read_crystal_strcuture_files(false, true), 255,
                 write_failure(disk.file(c.first_file)));
    // After the stop only the filler is left, so neither the failed file nor any later output file
    // remains.
    EXPECT_EQ(disk.names(), std::set<std::string>{kTmpfsFillerName});
  }
}

// Writers that stop with a fatal error of their own after their file opened.
const WriterCase kStoppedWriters[] = {
    {"xyz element outside the table",
     [](FileIO& io, const char* p) {
       const int types[2] = {6, 999};
       // 999 is outside the element table. const_cast is needed because write_data_xyz takes a
       // non-const pointer.
       io.write_data_xyz(p, 2, const_cast<int*>(types), g_x.data());
     }},
    {"supercell beyond the label range",
     [](FileIO& io, const char* p) {
       // 100000 x 100000 copies of the two-atom molecule give 2 x 10^10 atoms, beyond the int
       // range of the labels. The writer therefore stops after its file has opened.
       io.write_supercell_cif(p, 1, g_natoms, g_type_rows, g_x_rows, 100000, 100000, 1);
     }},
    {"qchem element outside the table",
     [](FileIO& io, const char* p) {
       const int types[2] = {-1, 6};
       io.write_qchem_mol_inp_HL(p, 2, types, kX, 0, 0, "b3lyp", "sto-3g", "");
     }},
};

TEST(WriterFailuresDeathTest, FatalErrorInsideAWriterLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  write_file(dir.file("old"), "old\n");
  for (const WriterCase& c : kStoppedWriters) {
    SCOPED_TRACE(c.name);
    // Each stopping writer runs once over the existing "old" and once over a new name, so both the
    // replace and the create paths are checked.
    for (const char* name : {"old", "new"}) {
      FileIO io;
      set_structure(io);
      // Only the message start is matched, because each case stops with its own reason.
      EXPECT_FATAL(c.write(io, dir.file(name).c_str()), 255, "ERROR  durezuzir : fileio : ");
    }
    EXPECT_EQ(read_file(dir.file("old")), "old\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"old"});
  }
}


// As a fuzz harness runs the writers: the fatal hook throws and the process goes on.
TEST(WriterFailures, FatalHookThatThrowsLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  write_file(dir.file("old"), "old\n");
  // With this hook, the fatal path throws FatalStopped instead of exiting, so cleanup on the way
  // out runs within one process. The hook is reset with nullptr after the loop.
  set_fatal_hook(throw_fatal_stopped);
  for (const WriterCase& c : kStoppedWriters) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"old", "new"}) {
      FileIO io;
      set_structure(io);
      // Standard output is captured around each call and the text dropped; only the thrown
      // FatalStopped is checked.
      testing::internal::CaptureStdout();
      EXPECT_THROW(c.write(io, dir.file(name).c_str()), FatalStopped);
      testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(read_file(dir.file("old")), "old\n");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"old"});
  }
  set_fatal_hook(nullptr);
}

}  // namespace
