// The four programs converting files from end to end, compared with golden files.
#include <gtest/gtest.h>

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

}  // namespace
