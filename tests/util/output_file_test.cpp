#include "util/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "death.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"
#include "util/fatal.h"

using namespace durezuzir;

namespace {

namespace fs = std::filesystem;

const OutputFilePlaces kTestPlaces = {{"testunit", 11, 255, "write"}, {"testunit", 12, 255, "rename"},
                                      {"testunit", 13, 255, "temporary"}};

struct stat status_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// Opens path, writes text and commits; the file's result stays for the caller to check.
void write_whole(const std::string& path, const std::string& text) {
  OutputFile out(kTestPlaces);
  ASSERT_TRUE(out.open(path.c_str())) << path << ": " << std::strerror(errno);
  std::fputs(text.c_str(), out.get());
  out.commit();
}

TEST(OutputFile, NewFileTakesTheModeOfFopenUnderTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    const mode_t old_mask = ::umask(mask);
    write_whole(dir.file("out.txt"), "text\n");
    ::umask(old_mask);
    EXPECT_EQ(read_file(dir.file("out.txt")), "text\n");
    EXPECT_EQ(status_of(dir.file("out.txt")).st_mode & 0777, 0666 & ~mask);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.txt"});
  }
}

TEST(OutputFile, ExistingFileIsReplacedWholeAtTheCommitAndKeepsItsMode) {
  TempDir dir;
  const std::string path = dir.file("out.txt");
  write_file(path, "old\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const ino_t old_inode = status_of(path).st_ino;
  OutputFile out(kTestPlaces);
  ASSERT_TRUE(out.open(path.c_str()));
  std::fputs("new\n", out.get());
  std::fflush(out.get());
  // Until the commit the target is untouched and the text sits in a hidden file beside it.
  EXPECT_EQ(read_file(path), "old\n");
  const std::set<std::string> names = names_in(dir.path());
  ASSERT_EQ(names.size(), 2U);
  EXPECT_EQ(names.begin()->rfind(".out.txt.", 0), 0U) << *names.begin();
  out.commit();
  EXPECT_EQ(read_file(path), "new\n");
  const struct stat after = status_of(path);
  EXPECT_EQ(after.st_mode & 0777, 0640U);
  EXPECT_NE(after.st_ino, old_inode);  // a new file renamed into place, not the old one cut
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.txt"});
}

TEST(OutputFile, UnfinishedFileLeavesTheTargetAsItWas) {
  TempDir dir;
  write_file(dir.file("old.txt"), "old\n");
  for (const char* name : {"old.txt", "new.txt"}) {
    SCOPED_TRACE(name);
    OutputFile out(kTestPlaces);
    ASSERT_TRUE(out.open(dir.file(name).c_str()));
    std::fputs("half a file", out.get());
  }
  EXPECT_EQ(read_file(dir.file("old.txt")), "old\n");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"old.txt"});
}

// A link is followed to the file it names, which is replaced as a plain target would be: a new
// inode under the name the chain ends at, the temporary beside it, every link as it was.
TEST(OutputFile, LinkIsFollowedAndTheFileItNamesIsReplaced) {
  struct LinkCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link (in the folder) -> its text
    std::string written;                                     // the link the file is opened by
    std::string replaced;                                    // the file that must take the text
  };
  TempDir dir;
  const std::string other = dir.file("other");
  const LinkCase cases[] = {
      {"to an existing file", {{"link.txt", "real.txt"}}, "link.txt", "real.txt"},
      {"chain of three links",
       {{"a.txt", "b.txt"}, {"b.txt", "sub/c.txt"}, {"sub/c.txt", "../real.txt"}},
       "a.txt",
       "real.txt"},
      {"relative text read from the link's folder", {{"sub/up.txt", "../real.txt"}},
       "sub/up.txt", "real.txt"},
      {"absolute text into another folder", {{"far.txt", other + "/real.txt"}}, "far.txt",
       "other/real.txt"},
      {"dangling link whose folder exists", {{"new_link.txt", "sub/new.txt"}}, "new_link.txt",
       "sub/new.txt"},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path());
    fs::create_directories(dir.file("sub"));
    fs::create_directories(other);
    write_file(dir.file("real.txt"), "old\n");
    write_file(dir.file("other/real.txt"), "old\n");
    for (const auto& link : c.links) {
      ASSERT_EQ(::symlink(link.second.c_str(), dir.file(link.first).c_str()), 0) << link.first;
    }
    const bool existed = fs::exists(dir.file(c.replaced));
    const ino_t old_inode = existed ? status_of(dir.file(c.replaced)).st_ino : 0;
    OutputFile out(kTestPlaces);
    ASSERT_TRUE(out.open(dir.file(c.written).c_str())) << std::strerror(errno);
    std::fputs("new\n", out.get());
    std::fflush(out.get());
    // The temporary sits beside the file that the chain ends at, hidden, named after it.
    const std::string folder = fs::path(dir.file(c.replaced)).parent_path().string();
    const std::string stem = "." + fs::path(c.replaced).filename().string() + ".";
    size_t temporaries = 0;
    for (const std::string& name : names_in(folder)) temporaries += name.rfind(stem, 0) == 0;
    EXPECT_EQ(temporaries, 1U);
    out.commit();
    EXPECT_EQ(read_file(dir.file(c.replaced)), "new\n");
    if (existed) {
      EXPECT_NE(status_of(dir.file(c.replaced)).st_ino, old_inode);
    }
    for (const auto& link : c.links) {
      std::error_code ec;
      EXPECT_EQ(fs::read_symlink(dir.file(link.first), ec).string(), link.second) << link.first;
    }
    for (const std::string& folder_name : {dir.path(), dir.file("sub"), other}) {
      for (const std::string& name : names_in(folder_name)) {
        EXPECT_NE(name[0], '.') << "temporary left: " << folder_name << "/" << name;
      }
    }
  }
}

// The run that a signal or an error stops leaves the file behind the link as it was: the case
// of out.cif -> in.cif, which a write through the link used to cut.
TEST(OutputFile, UnfinishedWriteThroughALinkLeavesItsFileWhole) {
  TempDir dir;
  write_file(dir.file("in.cif"), "the input\n");
  ASSERT_EQ(::symlink("in.cif", dir.file("out.cif").c_str()), 0);
  {
    OutputFile out(kTestPlaces);
    ASSERT_TRUE(out.open(dir.file("out.cif").c_str()));
    std::fputs(std::string(200000, 'x').c_str(), out.get());
  }
  EXPECT_EQ(read_file(dir.file("in.cif")), "the input\n");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"in.cif", "out.cif"}));
}

// Hard links share one inode: the replacement takes one name to a new file, the others keep the
// old text, as with every tool that replaces files atomically.
TEST(OutputFile, ReplacementSeparatesAHardLinkFromItsOtherNames) {
  TempDir dir;
  write_file(dir.file("one.txt"), "old\n");
  ASSERT_EQ(::link(dir.file("one.txt").c_str(), dir.file("two.txt").c_str()), 0);
  write_whole(dir.file("one.txt"), "new\n");
  EXPECT_EQ(read_file(dir.file("one.txt")), "new\n");
  EXPECT_EQ(read_file(dir.file("two.txt")), "old\n");
}

TEST(OutputFile, DevicesAndFifosAreWrittenInPlaceAlsoAtTheEndOfALinkChain) {
  TempDir dir;
  ASSERT_EQ(::symlink("/dev/null", dir.file("null_link").c_str()), 0);
  for (const std::string& path : {std::string("/dev/null"), dir.file("null_link")}) {
    SCOPED_TRACE(path);
    write_whole(path, "gone\n");
    EXPECT_TRUE(S_ISCHR(status_of("/dev/null").st_mode));
  }
  EXPECT_TRUE(S_ISLNK(status_of(dir.file("null_link")).st_mode));

  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("pipe", dir.file("to_pipe").c_str()), 0);
  ASSERT_EQ(::symlink("to_pipe", dir.file("to_to_pipe").c_str()), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const std::string& path : {fifo, dir.file("to_to_pipe")}) {
    SCOPED_TRACE(path);
    write_whole(path, "down the pipe\n");
    char buffer[64] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer - 1), 14);
    EXPECT_STREQ(buffer, "down the pipe\n");
  }
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(status_of(fifo).st_mode));
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"null_link", "pipe", "to_pipe", "to_to_pipe"}));
}

// Points standard output at fd for the life of the object, then back.
class StdoutRedirect {
 public:
  explicit StdoutRedirect(int fd) : saved_(::dup(1)) {
    std::fflush(stdout);
    ::dup2(fd, 1);
  }
  ~StdoutRedirect() {
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
  }
  StdoutRedirect(const StdoutRedirect&) = delete;
  StdoutRedirect& operator=(const StdoutRedirect&) = delete;

 private:
  int saved_;
};

// /dev/stdout and /dev/fd/1 lead through links of /proc to whatever fd 1 is. A pipe is written
// in place; so is a regular file: the link names the file that the shell opened, and replacing
// the path its text shows would leave fd 1 on a file no longer on disk.
TEST(OutputFile, StandardOutputIsWrittenInPlaceWhateverItIs) {
  for (const char* name : {"/dev/stdout", "/dev/fd/1"}) {
    SCOPED_TRACE(name);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    {
      const StdoutRedirect to_pipe(ends[1]);
      write_whole(name, "through the pipe\n");
    }
    ::close(ends[1]);
    char buffer[64] = {};
    EXPECT_EQ(::read(ends[0], buffer, sizeof buffer - 1), 17);
    EXPECT_STREQ(buffer, "through the pipe\n");
    ::close(ends[0]);

    TempDir dir;
    const std::string path = dir.file("redirected.txt");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const ino_t inode = status_of(path).st_ino;
    {
      const StdoutRedirect to_file(fd);
      write_whole(name, "into the file\n");
    }
    ::close(fd);
    EXPECT_EQ(read_file(path), "into the file\n");
    EXPECT_EQ(status_of(path).st_ino, inode);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"redirected.txt"});
  }
}

TEST(OutputFile, OpenFailsWhereFopenWouldAndCreatesNothing) {
  TempDir dir;
  write_file(dir.file("plain"), "x");
  fs::create_directory(dir.file("folder"));
  struct Case {
    std::string path;
    int error;
  };
  ASSERT_EQ(::symlink("missing/out.txt", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(::symlink("loop_b", dir.file("loop_a").c_str()), 0);
  ASSERT_EQ(::symlink("loop_a", dir.file("loop_b").c_str()), 0);
  const Case cases[] = {
      {dir.file("missing/out.txt"), ENOENT},
      {dir.file("folder"), EISDIR},
      {dir.file("plain/out.txt"), ENOTDIR},
      {"", ENOENT},                   // no file has an empty name
      {dir.file("dangling"), ENOENT},  // a dangling link into a missing folder
      {dir.file("loop_a"), ELOOP},
      {dir.file("loop_a/out.txt"), ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OutputFile out(kTestPlaces);
    errno = 0;
    EXPECT_FALSE(out.open(c.path.c_str()));
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(out.get(), nullptr);
    out.commit();  // nothing open: nothing to do
  }
  EXPECT_EQ(names_in(dir.path()),
            (std::set<std::string>{"dangling", "folder", "loop_a", "loop_b", "plain"}));
  // Nothing was made in the working directory either (the empty name's would be "..XXXXXX").
  for (const auto& e : fs::directory_iterator(".")) {
    EXPECT_NE(e.path().filename().string().rfind("..", 0), 0U) << e.path();
  }
}

TEST(OutputFileDeathTest, FailedWriteNamesTheFileAndTheReason) {
  EXPECT_FATAL(write_whole("/dev/full", "no room\n"), 255,
               "ERROR  durezuzir : testunit : line 11 : \n"
               "Failed to write output file \"/dev/full\": No space left on device\n");
}

TEST(OutputFileDeathTest, FullDiskLeavesTheOldFileAndNoTemporary) {
  ScopedTmpfs disk;
  CV_REQUIRE_TMPFS(disk);
  const std::string path = disk.file("out.txt");
  write_file(path, "old\n");
  ASSERT_TRUE(disk.fill());
  for (const std::string& target : {path, disk.file("new.txt")}) {
    SCOPED_TRACE(target);
    EXPECT_FATAL(
        write_whole(target, std::string(100000, 'x')), 255,
        "line 11 : \nFailed to write output file \"" + target + "\": No space left on device\n");
  }
  EXPECT_EQ(read_file(path), "old\n");
  EXPECT_EQ(disk.names(), (std::set<std::string>{kTmpfsFillerName, "out.txt"}));
}

TEST(OutputFileDeathTest, TargetThatBecameAFolderFailsTheRename) {
  TempDir dir;
  const std::string path = dir.file("out.txt");
  EXPECT_FATAL(
      {
        OutputFile out(kTestPlaces);
        if (!out.open(path.c_str())) std::exit(3);
        std::fputs("text\n", out.get());
        fs::create_directory(path);
        out.commit();
      },
      255,
      "line 12 : \nFailed to replace output file \"" + path + "\" by its temporary file \"" +
          dir.path() + "/.out.txt.[A-Za-z0-9]{6}\": Is a directory\n");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.txt"});
  EXPECT_TRUE(fs::is_directory(path));
}

TEST(OutputFileDeathTest, NoTemporaryBesideAnExistingTargetIsFatal) {
  ScopedTmpfs disk("size=64k,nr_inodes=2");  // the root folder and one file
  CV_REQUIRE_TMPFS(disk);
  const std::string path = disk.file("out.txt");
  write_file(path, "old\n");
  ASSERT_EQ(read_file(path), "old\n");
  EXPECT_FATAL(write_whole(path, "new\n"), 255,
               "line 13 : \nFailed to create a temporary file beside output file \"" + path +
                   "\": No space left on device\n");
  EXPECT_EQ(read_file(path), "old\n");
  // A missing target in such a folder is the caller's open failure, as with fopen.
  OutputFile out(kTestPlaces);
  EXPECT_FALSE(out.open(disk.file("new.txt").c_str()));
  EXPECT_EQ(disk.names(), std::set<std::string>{"out.txt"});
}

// Opens both targets, writes half of each, then ends in a fatal error of some other place.
void fatal_with_two_files_open(const std::string& old_path, const std::string& new_path) {
  OutputFile first(kTestPlaces);
  OutputFile second(kTestPlaces);
  if (!first.open(old_path.c_str()) || !second.open(new_path.c_str())) std::exit(3);
  std::fputs("half", first.get());
  std::fputs("half", second.get());
  fatal_error("elsewhere", 1, 255, "stop\n");
}

TEST(OutputFileDeathTest, FatalErrorElsewhereRemovesTheTemporaries) {
  TempDir dir;
  write_file(dir.file("old.txt"), "old\n");
  write_file(dir.file("done.txt"), "done\n");
  EXPECT_FATAL(fatal_with_two_files_open(dir.file("old.txt"), dir.file("new.txt")), 255,
               "line 1 : \nstop\n");
  EXPECT_EQ(read_file(dir.file("old.txt")), "old\n");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"done.txt", "old.txt"}));
}


TEST(OutputFile, FatalHookThatThrowsLeavesNoTemporaryEither) {
  TempDir dir;
  write_file(dir.file("old.txt"), "old\n");
  set_fatal_hook(throw_fatal_stopped);
  testing::internal::CaptureStdout();
  bool thrown = false;
  try {
    fatal_with_two_files_open(dir.file("old.txt"), dir.file("new.txt"));
  } catch (const FatalStopped&) {
    thrown = true;
  }
  testing::internal::GetCapturedStdout();
  set_fatal_hook(nullptr);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(read_file(dir.file("old.txt")), "old\n");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"old.txt"});
  // Files opened afterwards work as before.
  write_whole(dir.file("new.txt"), "after\n");
  EXPECT_EQ(read_file(dir.file("new.txt")), "after\n");
}

}  // namespace
