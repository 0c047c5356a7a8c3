// The four programs converting files from end to end, compared with golden files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

const char* const kUreaCif = "examples/urea.cif";
const char* const kUreaPdb = "examples/urea.pdb";
const char* const kCrossingCif = "tests/data/cif_molecule_crossing_cell_face.cif";
const char* const kOverlapCif = "tests/data/cif_overlap_on_inversion_centre.cif";
const char* const kNotWholeCif = "tests/data/cif_molecule_not_whole.cif";
const char* const kSecondNotWholeCif = "tests/data/cif_second_molecule_not_whole.cif";
const char* const kBlankAfterTagsCif = "tests/data/cif_blank_line_after_atom_tags.cif";
const char* const kBeyondMolColumnsCif = "tests/data/cif_molecule_beyond_mol_columns.cif";
const char* const kThreeModelsPdb = "tests/data/pdb_three_models_water_and_hetatm_ion.pdb";
const char* const kHetatmOnlyPdb = "tests/data/pdb_hetatm_only_framework.pdb";

const GoldenCase kConversionCases[] = {
    // The bundled examples, one run per program; the stub defaults to the input name.
    {"xyzsplit_urea", "xyzsplit", {"urea.cif"}, {kUreaCif}, ""},
    {"molsplit_urea_stub", "molsplit", {"urea.cif", "urea_mol"}, {kUreaCif}, ""},
    {"symexpand_urea", "symexpand", {"urea.cif", "urea_P1.cif"}, {kUreaCif}, ""},
    {"pdbcryst_urea", "pdbcryst", {"urea.pdb", "urea_from_pdb.cif", "-verbose"}, {kUreaPdb}, ""},
    // A molecule across the face x = 0: written whole, its CIF coordinates unwrapped.
    {"symexpand_crossing_face", "symexpand", {"cif_molecule_crossing_cell_face.cif", "out.cif"},
     {kCrossingCif}, ""},
    // "-verbose" in second place turns verbose output on and is also the stub.
    {"xyzsplit_crossing_face_verbose_stub", "xyzsplit",
     {"cif_molecule_crossing_cell_face.cif", "-verbose"}, {kCrossingCif}, ""},
    // An atom on the inversion centre: the overlap warning, then one whole molecule.
    {"xyzsplit_overlap_warning", "xyzsplit", {"cif_overlap_on_inversion_centre.cif"},
     {kOverlapCif}, ""},
    // A molecule that cannot be made whole: place 2670, status 1, no file written; the third line
    // names the contact that the two sets of radii judge apart.
    {"molsplit_molecule_not_whole", "molsplit", {"cif_molecule_not_whole.cif"}, {kNotWholeCif},
     ""},
    // The same for the second molecule, verbose: the first molecule's centre, then the failure
    // naming molecule 2 and its own atom numbers.
    {"xyzsplit_second_molecule_not_whole_verbose", "xyzsplit",
     {"cif_second_molecule_not_whole.cif", "out", "-verbose"}, {kSecondNotWholeCif}, ""},
    {"symexpand_second_molecule_not_whole", "symexpand",
     {"cif_second_molecule_not_whole.cif", "out.cif"}, {kSecondNotWholeCif}, ""},
    // A coordinate of 100,000 angstrom: molsplit keeps the first mol file and stops at 5411
    // before the second is written; xyzsplit writes both molecules.
    {"molsplit_coordinate_beyond_mol_columns", "molsplit", {"cif_molecule_beyond_mol_columns.cif"},
     {kBeyondMolColumnsCif}, ""},
    {"xyzsplit_coordinate_beyond_mol_columns", "xyzsplit", {"cif_molecule_beyond_mol_columns.cif"},
     {kBeyondMolColumnsCif}, ""},
    // A blank line after the atom-site tags: place 2165, no "Successfully done.", no file.
    {"xyzsplit_blank_line_after_atom_tags", "xyzsplit", {"cif_blank_line_after_atom_tags.cif"},
     {kBlankAfterTagsCif}, ""},
    {"symexpand_blank_line_after_atom_tags", "symexpand",
     {"cif_blank_line_after_atom_tags.cif", "out.cif"}, {kBlankAfterTagsCif}, ""},
    // Three models with a HETATM ion each: the first model's ATOM records, two warnings.
    {"pdbcryst_first_model_only", "pdbcryst",
     {"pdb_three_models_water_and_hetatm_ion.pdb", "out.cif"}, {kThreeModelsPdb}, ""},
    // HETATM records only: place 5202 before anything is written.
    {"pdbcryst_hetatm_only", "pdbcryst", {"pdb_hetatm_only_framework.pdb", "out.cif"},
     {kHetatmOnlyPdb}, ""},
    // A missing input file: the reader's open failure, status 255.
    {"xyzsplit_missing_input", "xyzsplit", {"missing.cif"}, {}, ""},
    {"pdbcryst_missing_input", "pdbcryst", {"missing.pdb", "out.cif"}, {}, ""},
    // A stub in a folder that does not exist: the name line, then the writer's open failure.
    {"xyzsplit_stub_in_missing_folder", "xyzsplit",
     {"cif_overlap_on_inversion_centre.cif", "nofolder/out"}, {kOverlapCif}, ""},
    // pdbcryst writes test.xyz first: a CIF that cannot be written leaves it on disk.
    {"pdbcryst_cif_in_missing_folder", "pdbcryst", {"urea.pdb", "nofolder/out.cif"}, {kUreaPdb},
     ""},
    // An empty output name stops the run as an output that cannot be opened, before the input
    // is read: the missing input is never reached.
    {"symexpand_empty_output", "symexpand", {"missing.cif", ""}, {}, ""},
    {"pdbcryst_empty_output", "pdbcryst", {"missing.pdb", ""}, {}, ""},
    // An empty stub is taken as given: "_01.xyz" and on are names like any other.
    {"xyzsplit_empty_stub", "xyzsplit", {"urea.cif", ""}, {kUreaCif}, ""},
    // test.xyz as the CIF output would be overwritten by it: refused before anything is written.
    {"pdbcryst_output_is_test_xyz", "pdbcryst", {"urea.pdb", "test.xyz"}, {kUreaPdb}, ""},
};

class ConversionRunTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ConversionRunTest, MatchesGoldenRun) { run_golden_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ConversionRunTest, ::testing::ValuesIn(kConversionCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return info.param.name;
                         });

TEST(PdbcrystTest, ReplacesAnExistingTestXyz) {
  TempDir dir;
  write_file(dir.file("urea.pdb"), read_file(repo_path(kUreaPdb)));
  write_file(dir.file("test.xyz"), std::string(5000, 'x'));
  const ProgramRun run = run_program("pdbcryst", {"urea.pdb", "out.cif"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(read_file(dir.file("test.xyz")),
            read_file(golden_dir("pdbcryst_urea") + "/files/test.xyz"));
}

// The names and contents of a folder, links as "-> <text>", so that a test sees any change.
std::map<std::string, std::string> folder_state(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> state;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink()) {
      state[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      state[name] = read_file(e.path().string());
    } else {
      state[name] = "(folder)";
    }
  }
  return state;
}

struct TestXyzCase {
  const char* what;
  std::vector<std::string> args;
  std::function<void(const TempDir&)> setup;  // beside urea.pdb and an empty folder sub
  const char* role;                            // "input", "output", or null: the run goes on
  const char* named;                           // the name the message gives for it
};

// test.xyz that is the input or the output, by any name, stops pdbcryst before it reads or
// writes anything (place 5603); the same name elsewhere, or a device, does not.
TEST(PdbcrystTest, TestXyzThatIsTheInputOrTheOutputStopsTheRun) {
  const std::string pdb = read_file(repo_path(kUreaPdb));
  const auto link = [](const TempDir& dir, const char* name, const char* text) {
    ASSERT_EQ(::symlink(text, dir.file(name).c_str()), 0);
  };
  const TestXyzCase cases[] = {
      {"input named test.xyz",
       {"test.xyz", "out.cif"},
       [&](const TempDir& dir) { write_file(dir.file("test.xyz"), pdb); },
       "input",
       "test.xyz"},
      {"test.xyz links to the input",
       {"urea.pdb", "out.cif"},
       [&](const TempDir& dir) { link(dir, "test.xyz", "urea.pdb"); },
       "input",
       "urea.pdb"},
      {"test.xyz is a hard link of the input",
       {"urea.pdb", "out.cif"},
       [&](const TempDir& dir) {
         ASSERT_EQ(::link(dir.file("urea.pdb").c_str(), dir.file("test.xyz").c_str()), 0);
       },
       "input",
       "urea.pdb"},
      {"output test.xyz exists",
       {"urea.pdb", "test.xyz"},
       [&](const TempDir& dir) { write_file(dir.file("test.xyz"), "old\n"); },
       "output",
       "test.xyz"},
      {"output ./test.xyz, neither made yet", {"urea.pdb", "./test.xyz"}, nullptr, "output",
       "./test.xyz"},
      {"output sub/../test.xyz", {"urea.pdb", "sub/../test.xyz"}, nullptr, "output",
       "sub/../test.xyz"},
      {"dangling test.xyz makes the output",
       {"urea.pdb", "out.cif"},
       [&](const TempDir& dir) { link(dir, "test.xyz", "out.cif"); },
       "output",
       "out.cif"},
      {"output of the same name in another folder", {"urea.pdb", "sub/test.xyz"}, nullptr,
       nullptr, nullptr},
      {"both into /dev/null",
       {"urea.pdb", "/dev/null"},
       [&](const TempDir& dir) { link(dir, "test.xyz", "/dev/null"); },
       nullptr,
       nullptr},
  };
  for (const TestXyzCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("urea.pdb"), pdb);
    std::filesystem::create_directory(dir.file("sub"));
    if (c.setup) c.setup(dir);
    const std::map<std::string, std::string> before = folder_state(dir.path());
    const ProgramRun run = run_program("pdbcryst", c.args, dir.path());
    if (c.role == nullptr) {
      EXPECT_EQ(run.status, 0) << run.out << run.err;
      continue;
    }
    EXPECT_EQ(run.status, 255);
    const std::string expected = std::string("ERROR  durezuzir : fileio : line 5603 : \n") +
                                 "\"test.xyz\", written into the working directory, is the same "
                                 "file as the " +
                                 c.role + " \"" + c.named + "\"\n";
    EXPECT_NE(run.out.find(expected), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("atoms"), std::string::npos) << "the input was read:\n" << run.out;
    EXPECT_EQ(folder_state(dir.path()), before);
  }
}

}  // namespace
