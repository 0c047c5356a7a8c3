/*
 * Tests the name helpers: removing blanks and underscores, cutting a filename extension, and
 * rewriting slashes in place in a C string, each checked on table cases that include empty input.
 */
#include "util/name_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RemoveWhiteSpaceUnderscore, DropsOnlyBlanksAndUnderscores) {
  struct Case {
    std::string in, want;
  } const cases[] = {
      {"-x+1/2, y, _z", "-x+1/2,y,z"},
      {" _ __  ", ""},
      {"a\tb", "a\tb"},  // a tab stays
      {"x\n_y", "x\ny"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.in + "]");
    EXPECT_EQ(RemoveWhiteSpaceUnderscore(c.in), c.want);
  }
}

TEST(RemoveFilenameExtension, CutsAtTheLastDotAnywhere) {
  struct Case {
    std::string in, want;
  } const cases[] = {
      {"dir/x.cif", "dir/x"}, {"a.b.c", "a.b"}, {"noext", "noext"}, {"run.1/in", "run"},
      {".cif", ""},           {"./x", ""},      {"", ""},           {"x.", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.in + "]");
    EXPECT_EQ(remove_filename_extension(c.in), c.want);
  }
}

// Runs an in-place editor on a NUL-terminated copy followed by a sentinel byte, so that a write
// past the terminator fails the check.
std::string edited(void (*fn)(char*), const std::string& in) {
  std::vector<char> buf(in.begin(), in.end());
  buf.push_back('\0');
  buf.push_back('\\');  // beyond the terminator: must stay untouched
  fn(buf.data());
  EXPECT_EQ(buf.back(), '\\');
  return std::string(buf.data());
}

TEST(SlashReplacement, EditsInPlaceUpToTheTerminator) {
  // ReplaceSlashWithUnderscore turns both '/' and '\\' into '_'.
  EXPECT_EQ(edited(ReplaceSlashWithUnderscore, "a/b\\c"), "a_b_c");
  EXPECT_EQ(edited(ReplaceSlashWithUnderscore, ""), "");
  EXPECT_EQ(edited(ReplaceBackSlashWithSlash, "a\\b\\c"), "a/b/c");
  EXPECT_EQ(edited(ReplaceBackSlashWithSlash, "a/b"), "a/b");
  EXPECT_EQ(edited(ReplaceBackSlashWithSlash, ""), "");
  // A null pointer is accepted by both editors and does nothing.
  ReplaceSlashWithUnderscore(nullptr);
  ReplaceBackSlashWithSlash(nullptr);
}

}  // namespace
