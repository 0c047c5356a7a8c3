/*
 * Tests path and file helpers against a temporary directory: existence queries, directory
 * creation, backup by renaming to the name with "#" appended, line counting, working-directory
 * lookup, glob expansion and date-and-time text. Each test builds real files, folders, symlinks or
 * a Unix socket with POSIX calls and compares each helper's result with a table of expected
 * values. The local helpers is_directory, make_socket, broken_down and expected_now give reference
 * results found independently of the helpers under test. The test that changes HOME restores it
 * before checking what it got.
 */
#include "util/file_system.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "death.h"
#include "scoped_cwd.h"
#include "temp_dir.h"

using namespace durezuzir;

namespace {

// stat follows symlinks, so a link to a folder counts as a directory; any stat failure gives
// false.
bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Binds a Unix socket at path; returns the descriptor, or -1 when the path is too long or binding fails.
int make_socket(const std::string& path) {
  sockaddr_un addr;
  std::memset(&addr, 0, sizeof addr);
  // sun_path must also hold the terminating NUL, so a path as long as the array is refused; a deep
  // temporary folder can exceed this, and the caller then skips.
  if (path.size() >= sizeof addr.sun_path) return -1;
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  // On a failed bind the descriptor is closed before returning -1, so it does not leak.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(PathQueries, FilesFoldersAndMissingPaths) {
  TempDir dir;
  write_file(dir.file("plain.txt"), "x\n");
  mkdir(dir.file("folder").c_str(), 0700);
  // Symlink targets resolve relative to the link's folder; "loop" names itself, so resolving it
  // fails with ELOOP.
  ASSERT_EQ(symlink("folder", dir.file("link_to_folder").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);

  struct Case {
    std::string name;
    // dir_exists has three results here: 1 for a directory, 0 for a file or a missing path, and -1
    // for the ELOOP case.
    int dir_exists;
    bool fileExist;
    int file_exists;
  } const cases[] = {
      {"plain.txt", 0, true, 1},
      {"folder", 1, true, 1},  // a directory opens for reading
      {"link_to_folder", 1, true, 1},
      {"missing", 0, false, 0},
      {"plain.txt/below", 0, false, 0},  // ENOTDIR counts as missing
      {"dangling", 0, false, 0},
      {"loop", -1, false, 0},  // ELOOP is neither ENOENT nor ENOTDIR
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    EXPECT_EQ(dir_exists(path.c_str()), c.dir_exists);
    // fileExist is true whenever the path resolves to something, while file_exists also needs it
    // to open for reading; a dangling link is false for both.
    EXPECT_EQ(fileExist(path.c_str()), c.fileExist);
    EXPECT_EQ(file_exists(path.c_str()), c.file_exists);
  }
  EXPECT_EQ(file_exists(nullptr), 0);
}

TEST(PathQueries, DirExistsTestsOneModeBitSoASocketCounts) {
  TempDir dir;
  const std::string path = dir.file("s");
  const int fd = make_socket(path);
  if (fd < 0) GTEST_SKIP() << "cannot bind a Unix socket here";
  // Only one mode bit is tested, and a socket's file type includes the bit that marks a directory,
  // so the socket reads as a directory.
  EXPECT_EQ(dir_exists(path.c_str()), 1);
  EXPECT_TRUE(fileExist(path.c_str()));
  EXPECT_EQ(file_exists(path.c_str()), 0);  // a socket does not open as a file
  close(fd);
}

TEST(PathQueries, UnreadableFileExistsButDoesNotOpen) {
  // Root is not held back by permission bits, so chmod 0 would not stop it from opening the file.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  const std::string path = dir.file("secret");
  write_file(path, "x");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  EXPECT_EQ(file_exists(path.c_str()), 0);
  EXPECT_TRUE(fileExist(path.c_str()));
  // backup_file leaves a file that does not open for reading where it is, makes no "#" copy, and
  // still returns 0.
  EXPECT_EQ(backup_file(path.c_str()), 0);
  EXPECT_TRUE(fileExist(path.c_str()));
  EXPECT_FALSE(fileExist((path + "#").c_str()));
}

TEST(CreateDirectory, MakesOnlyWhatIsMissing) {
  TempDir dir;
  const std::string fresh = dir.file("out");
  create_directory(fresh.c_str());
  EXPECT_TRUE(is_directory(fresh));
  struct stat st;
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  // Masking with 0027 checks that the group has no write bit and others have no bits at all.
  EXPECT_EQ(st.st_mode & 0027, 0u);  // at most 0750 before the umask
  create_directory(fresh.c_str());  // exists: nothing happens
  EXPECT_TRUE(is_directory(fresh));

  const std::string file = dir.file("taken");
  write_file(file, "keep");
  // A path already taken by a plain file is left alone and keeps its contents.
  create_directory(file.c_str());
  EXPECT_EQ(read_file(file), "keep");

  const std::string orphan = dir.file("no/parent");
  // Only the last component is created, so with "no" missing the call does nothing and makes
  // neither folder.
  create_directory(orphan.c_str());
  EXPECT_FALSE(fileExist(orphan.c_str()));
  EXPECT_FALSE(fileExist(dir.file("no").c_str()));
}

TEST(BackupFile, RenamesWithHashReplacingAnOldBackup) {
  TempDir dir;
  const std::string path = dir.file("a.cif");
  write_file(path, "new");
  write_file(path + "#", "old");
  // The rename replaces the older "a.cif#", so the backup holds the newest contents and the
  // original name is gone.
  EXPECT_EQ(backup_file(path.c_str()), 0);
  EXPECT_FALSE(fileExist(path.c_str()));
  EXPECT_EQ(read_file(path + "#"), "new");

  // Backing up a missing file is not an error: it returns 0 and creates nothing.
  EXPECT_EQ(backup_file(dir.file("missing").c_str()), 0);
  EXPECT_FALSE(fileExist(dir.file("missing#").c_str()));
}

TEST(BackupFile, FailedRenameIsReported) {
  TempDir dir;
  const std::string path = dir.file("a.cif");
  write_file(path, "x");
  mkdir((path + "#").c_str(), 0700);
  write_file(path + "#/inside", "y");  // a non-empty directory cannot be replaced by a file
  // A file cannot be renamed onto a non-empty directory, so the failure comes back as nonzero and
  // the source stays as it was.
  EXPECT_NE(backup_file(path.c_str()), 0);
  EXPECT_EQ(read_file(path), "x");
}

TEST(CountLines, CountsEveryLineFeedAndCarriageReturn) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    int want;
  } const cases[] = {
      {"crlf", "a\r\nb\r\n", 4},
      {"last line open", "a\nb", 1},
      {"empty", "", 0},
      {"old mac", "a\rb\r", 2},
      {"nul inside", std::string("a\0b\n\n", 5), 2},
      {"beyond one chunk", std::string(3000, '\n'), 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("f.txt");
    write_file(path, c.text);
    EXPECT_EQ(count_lines(path.c_str()), c.want);
  }
}

TEST(CountLinesDeathTest, MissingFileEndsWithoutHeader) {
  // A file that cannot be opened ends the process with status 255 and the message alone, with no
  // unit-and-line header.
  EXPECT_EXIT(
      {
        CV_STDOUT_TO_STDERR();
        count_lines("/nonexistent/dir/in.cif");
      },
      ::testing::ExitedWithCode(255), "^ERROR: Failed to open input file /nonexistent/dir/in.cif\n$");
}

TEST(GetWorkdir, ReplacesTheString) {
  TempDir dir;
  // realpath resolves symlinks in the temporary path so that it matches the fully resolved folder
  // that get_workdir reports.
  char* real = realpath(dir.path().c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string want = real;
  std::free(real);
  std::string s = "old contents";
  {
    ScopedCwd cwd(want);
    get_workdir(s);
  }
  EXPECT_EQ(s, want);
}

TEST(GetWorkdir, FailureWarnsAndLeavesTheStringEmpty) {
  TempDir dir;
  const std::string gone = dir.file("gone");
  ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
  std::string s = "old contents";
  std::string out;
  {
    ScopedCwd cwd(gone);
    // Removing the current directory makes getcwd fail while the process is still inside it.
    ASSERT_EQ(rmdir(gone.c_str()), 0);  // getcwd fails once the folder is removed
    testing::internal::CaptureStdout();
    get_workdir(s);
    out = testing::internal::GetCapturedStdout();
  }
  // The warning goes to stdout and the old contents are cleared rather than kept.
  EXPECT_EQ(out, "WARNING: getcwd failed!\n");
  EXPECT_TRUE(s.empty());
}

TEST(GlobFileVector, ExpandsInSortedOrder) {
  TempDir dir;
  for (const char* name : {"b.cif", "a.cif", "c.txt", ".hidden.cif", "a1.cif"}) {
    write_file(dir.file(name), "");
  }
  EXPECT_EQ(globFileVector(dir.file("*.cif")),
            (std::vector<std::string>{dir.file("a.cif"), dir.file("a1.cif"), dir.file("b.cif")}));
  EXPECT_EQ(globFileVector(dir.file("?.cif")),
            (std::vector<std::string>{dir.file("a.cif"), dir.file("b.cif")}));
  EXPECT_EQ(globFileVector(dir.file("[bc].*")),
            (std::vector<std::string>{dir.file("b.cif"), dir.file("c.txt")}));
  // A leading dot is matched only by a pattern that starts with a dot, and braces are taken
  // literally, so "{a,b}.cif" matches nothing.
  EXPECT_EQ(globFileVector(dir.file(".*.cif")), (std::vector<std::string>{dir.file(".hidden.cif")}));
  EXPECT_EQ(globFileVector(dir.file("{a,b}.cif")), std::vector<std::string>{});  // no braces
  // A plain name of an existing file comes back as itself; a missing name or a pattern with no
  // match gives an empty vector.
  EXPECT_EQ(globFileVector(dir.file("c.txt")), (std::vector<std::string>{dir.file("c.txt")}));
  EXPECT_TRUE(globFileVector(dir.file("missing.txt")).empty());
  EXPECT_TRUE(globFileVector(dir.file("*.pdb")).empty());
}

TEST(GlobFileVector, LeadingTildeIsTheHomeDirectory) {
  TempDir dir;
  write_file(dir.file("x.cif"), "");
  const char* old_home = std::getenv("HOME");
  const std::string saved = old_home != nullptr ? old_home : "";
  // HOME points at the temporary folder so that "~" expands there; it is put back, or unset if it
  // had no value, before the result is checked.
  setenv("HOME", dir.path().c_str(), 1);
  const std::vector<std::string> got = globFileVector("~/*.cif");
  if (old_home != nullptr) {
    setenv("HOME", saved.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  EXPECT_EQ(got, (std::vector<std::string>{dir.file("x.cif")}));
}

// Takes the full year and a zero-based month; tm_wday is set by hand because format_date_time
// prints the weekday from that field and does not derive it from the date.
struct tm broken_down(int year, int mon, int mday, int wday, int hour, int min, int sec) {
  struct tm t;
  std::memset(&t, 0, sizeof t);
  t.tm_year = year - 1900;
  t.tm_mon = mon;
  t.tm_mday = mday;
  t.tm_wday = wday;
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  return t;
}

TEST(DateTimeText, FormatsAFixedTime) {
  struct Case {
    struct tm t;
    std::string want;
  } const cases[] = {
      {broken_down(2020, 0, 6, 1, 9, 5, 3), "Mon Jan 6 09:05:03 2020"},
      {broken_down(2020, 11, 25, 5, 23, 59, 0), "Fri Dec 25 23:59:00 2020"},
      {broken_down(1999, 6, 4, 0, 0, 0, 0), "Sun Jul 4 00:00:00 1999"},
      {broken_down(2031, 4, 31, 6, 12, 30, 59), "Sat May 31 12:30:59 2031"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    // The extra byte is preset to '#' so that any write past kDateTimeBufferSize shows up in the
    // last check.
    char buf[kDateTimeBufferSize + 1];
    std::memset(buf, '#', sizeof buf);
    format_date_time(c.t, buf, kDateTimeBufferSize);
    EXPECT_EQ(std::string(buf), c.want);
    EXPECT_EQ(buf[kDateTimeBufferSize], '#');
  }
}

TEST(DateTimeText, StaysInsideTheBufferForOddFields) {
  // Fields that localtime never yields: out-of-table names and a five-digit year are cut, not overrun.
  char buf[kDateTimeBufferSize + 1];
  std::memset(buf, '#', sizeof buf);
  format_date_time(broken_down(12345, 12, 31, 7, 23, 59, 59), buf, kDateTimeBufferSize);
  EXPECT_EQ(std::string(buf), "??? ??? 31 23:59:59 1234");
  EXPECT_EQ(buf[kDateTimeBufferSize], '#');
}

std::string expected_now() {
  const time_t now = time(nullptr);
  char buf[64];
  format_date_time(*localtime(&now), buf, sizeof buf);
  return buf;
}

TEST(DateTimeText, BothFormsStampTheCurrentLocalTime) {
  // Times are taken before and after, because the clock may pass a second boundary between the
  // calls.
  const std::string before = expected_now();
  char buf[kDateTimeBufferSize];
  get_now_date_time(buf);
  char* stat_text = get_now_date_time();
  const std::string after = expected_now();
  for (const std::string& got : {std::string(buf), std::string(stat_text)}) {
    SCOPED_TRACE(got);
    EXPECT_TRUE(got == before || got == after);
  }
  EXPECT_EQ(get_now_date_time(), stat_text);  // one static buffer, overwritten by each call
}

TEST(GetDate, MatchesLocalTime) {
  const time_t before = time(nullptr);
  int month = 0, day = 0, year = 0;
  get_date(&month, &day, &year);
  const time_t after = time(nullptr);
  bool matched = false;
  for (time_t t : {before, after}) {
    const struct tm* lt = localtime(&t);
    matched = matched || (month == lt->tm_mon + 1 && day == lt->tm_mday && year == lt->tm_year + 1900);
  }
  EXPECT_TRUE(matched) << month << "/" << day << "/" << year;
  EXPECT_GE(month, 1);
  EXPECT_LE(month, 12);
}

}  // namespace
