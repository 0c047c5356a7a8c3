#include "output_file.h"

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

#include "death.h"
#include "fatal.h"
#include "temp_dir.h"
#include "tmpfs_mount.h"

namespace {

namespace fs = std::filesystem;

const OutputFilePlaces kTestPlaces = {{"testunit", 11, 255, "write"}, {"testunit", 12, 255, "rename"},
                                      {"testunit", 13, 255, "temporary"}};

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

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

TEST(OutputFile, LinksDevicesAndFifosAreWrittenInPlaceAndStayWhatTheyAre) {
  TempDir dir;
  write_file(dir.file("real.txt"), "old\n");
  ASSERT_EQ(::symlink("real.txt", dir.file("link.txt").c_str()), 0);
  write_whole(dir.file("link.txt"), "through the link\n");
  EXPECT_TRUE(S_ISLNK(status_of(dir.file("link.txt")).st_mode));
  EXPECT_EQ(read_file(dir.file("real.txt")), "through the link\n");

  write_whole("/dev/null", "gone\n");
  EXPECT_TRUE(S_ISCHR(status_of("/dev/null").st_mode));

  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  write_whole(fifo, "down the pipe\n");
  char buffer[64] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer - 1), 14);
  EXPECT_STREQ(buffer, "down the pipe\n");
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(status_of(fifo).st_mode));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"link.txt", "pipe", "real.txt"}));
}

TEST(OutputFile, OpenFailsWhereFopenWouldAndCreatesNothing) {
  TempDir dir;
  write_file(dir.file("plain"), "x");
  fs::create_directory(dir.file("folder"));
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {dir.file("missing/out.txt"), ENOENT},
      {dir.file("folder"), EISDIR},
      {dir.file("plain/out.txt"), ENOTDIR},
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
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"folder", "plain"}));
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
