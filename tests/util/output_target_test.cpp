#include "util/output_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "scoped_cwd.h"
#include "temp_dir.h"

using namespace durezuzir;

namespace {

namespace fs = std::filesystem;

// Whether writing to a and to b replaces one file, asked in a folder that holds:
// in.pdb, hard (a hard link to in.pdb), sub/in.pdb (another file of the same name), to_in
// (-> in.pdb), to_to_in (-> sub/../to_in), to_new (-> new.cif, missing), null (-> /dev/null),
// loop (-> loop).
TEST(SameReplacedFile, TellsOneFileByEveryNameAndOnlyIt) {
  TempDir dir;
  fs::create_directories(dir.file("sub"));
  write_file(dir.file("in.pdb"), "input\n");
  write_file(dir.file("sub/in.pdb"), "other input\n");
  ASSERT_EQ(::link(dir.file("in.pdb").c_str(), dir.file("hard").c_str()), 0);
  for (const auto& link : {std::pair<const char*, const char*>{"to_in", "in.pdb"},
                           {"to_to_in", "sub/../to_in"},
                           {"to_new", "new.cif"},
                           {"null", "/dev/null"},
                           {"loop", "loop"}}) {
    ASSERT_EQ(::symlink(link.second, dir.file(link.first).c_str()), 0) << link.first;
  }
  const ScopedCwd cwd(dir.path());
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"in.pdb", "in.pdb", true},
      {"in.pdb", "./in.pdb", true},
      {"in.pdb", "sub/../in.pdb", true},
      {"in.pdb", "hard", true},
      {"to_in", "in.pdb", true},
      {"to_to_in", "in.pdb", true},
      {"in.pdb", "sub/in.pdb", false},  // the same name in another folder
      {"new.cif", "new.cif", true},     // neither exists yet: the same name in the same folder
      {"new.cif", "./new.cif", true},
      {"to_new", "new.cif", true},     // the dangling link makes new.cif
      {"new.cif", "sub/new.cif", false},
      {"new.cif", "in.pdb", false},     // one exists, the other not
      {"null", "/dev/null", false},    // written in place: nothing of a device is replaced
      {"loop", "loop", false},         // cannot be opened at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(same_replaced_file(c.a, c.b), c.same);
    EXPECT_EQ(same_replaced_file(c.b, c.a), c.same);
  }
}

TEST(ResolveWriteTarget, ChainsLongerThanTheKernelFollowsAreLoops) {
  TempDir dir;
  ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
  EXPECT_EQ(resolve_write_target(dir.file("loop")).error, ELOOP);
  // A chain of exactly the allowed length still ends at its file; one link more is a loop.
  write_file(dir.file("end"), "x");
  std::string previous = "end";
  for (int i = 1; i <= kMaxLinkHops + 1; i++) {
    const std::string name = "hop" + std::to_string(i);
    ASSERT_EQ(::symlink(previous.c_str(), dir.file(name).c_str()), 0);
    previous = name;
  }
  const WriteTarget longest = resolve_write_target(dir.file("hop" + std::to_string(kMaxLinkHops)));
  EXPECT_EQ(longest.error, 0);
  EXPECT_EQ(longest.path, dir.file("end"));
  EXPECT_EQ(resolve_write_target(dir.file("hop" + std::to_string(kMaxLinkHops + 1))).error, ELOOP);
}

}  // namespace
