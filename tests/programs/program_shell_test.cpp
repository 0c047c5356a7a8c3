// The frame of the four programs run as processes: usage texts, option scan, exit statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

const char* const kUreaCif = "examples/urea.cif";

const GoldenCase kShellCases[] = {
    // Started without arguments: banner, usage text, status 1.
    {"xyzsplit_no_argument", "xyzsplit", {}, {}, ""},
    {"molsplit_no_argument", "molsplit", {}, {}, ""},
    {"pdbcryst_no_argument", "pdbcryst", {}, {}, ""},
    {"symexpand_no_argument", "symexpand", {}, {}, ""},
    // The option scan runs before the second count check: "-h" alone is status 0.
    {"pdbcryst_help_alone", "pdbcryst", {"-h"}, {}, ""},
    // One argument where two are needed: usage text, status 1, nothing read.
    {"symexpand_one_argument", "symexpand", {"urea.cif"}, {kUreaCif}, ""},
    {"pdbcryst_one_argument", "pdbcryst", {"urea.pdb"}, {"examples/urea.pdb"}, ""},
    // "--help" after the file names still ends the run before any file is read.
    {"xyzsplit_help_after_files", "xyzsplit", {"urea.cif", "out", "--helpme"}, {kUreaCif}, ""},
    // "-verbose" alone passes the frame: it is the option and also the input name.
    {"xyzsplit_verbose_only_argument", "xyzsplit", {"-verbose"}, {}, ""},
    // "--verbose" is neither an option nor help: it becomes the stub and verbose stays off.
    {"molsplit_double_dash_verbose_stub", "molsplit", {"urea.cif", "--verbose"}, {kUreaCif}, ""},
    // The name in the usage line is the first word after its last "/" or "\".
    {"molsplit_name_after_backslash", "molsplit", {}, {}, "C:\\tools\\molsplit.exe"},
    {"symexpand_name_after_slash", "symexpand", {}, {}, "./bin/symexpand"},
    {"xyzsplit_name_ends_in_separator", "xyzsplit", {}, {}, "bin/"},
};

class ProgramShellTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ProgramShellTest, MatchesGoldenRun) { run_golden_case(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, ProgramShellTest, ::testing::ValuesIn(kShellCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           return info.param.name;
                         });

}  // namespace
