// Reading an input file whole: every byte arrives, lines split as getline splits a stream, and a
// folder, a failing read or a file larger than memory ends in its own fatal error.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "death.h"
#include "fileio.h"
#include "read/read_text.h"
#include "temp_dir.h"
#include "util/fatal.h"
#include "util/parallel.h"

using namespace durezuzir;

namespace {

// The lines getline gives for a stream of the text: the behaviour the readers had before.
std::vector<std::string> getline_lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines getline gives on a TextStream over the text.
std::vector<std::string> text_stream_lines(const std::string& text) {
  TextStream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(SplitLines, SplitsAsGetlineDoesIntoStringsAndViews) {
  const std::string texts[] = {"",
                               "\n",
                               "\n\n",
                               "one",
                               "one\n",
                               "one\ntwo",
                               "one\n\ntwo\n\n",
                               "crlf\r\nlines\r\n",
                               "cr only\rline\r",
                               std::string("nul\0byte\n\0", 11),
                               std::string(100000, 'x') + "\nshort\n"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
    const std::vector<std::string> expected = getline_lines(text);
    EXPECT_EQ(text_stream_lines(text), expected);
    const std::vector<std::string_view> views = line_views(text);
    ASSERT_EQ(views.size(), expected.size());
    for (size_t i = 0; i < views.size(); i++) {
      EXPECT_EQ(views[i], expected[i]) << "line " << i;
      // A view points into the text: no line is copied.
      EXPECT_TRUE(views[i].data() >= text.data() && views[i].data() <= text.data() + text.size());
    }
  }
}

// Texts of several megabytes are split in chunks of bytes, on several threads: lines that cross
// chunk bounds, feeds on either side of a bound and a line over several chunks split alike.
TEST(SplitLines, LargeTextsSplitAsGetlineDoesWhateverTheThreads) {
  const size_t mib = size_t{1} << 20;
  std::string lines;
  for (int i = 0; lines.size() < 3 * mib; i++) lines += std::string(i % 97, 'a' + i % 26) + "\n";
  std::string bounds(3 * mib, 'b');
  for (size_t at : {mib - 2, mib - 1, mib, 2 * mib + 1, 2 * mib + 2}) bounds[at] = '\n';
  const std::string texts[] = {lines, lines + "unended", bounds, bounds + "\n",
                               "head\n" + std::string(7 * mib / 2, 'w') + "\ntail",
                               std::string(3 * mib, '\n'), std::string(5 * mib / 2, 'x')};
  for (const std::string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
    const std::vector<std::string> expected = getline_lines(text);
    for (int threads : {1, 4}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      limit_worker_threads(threads);
      const std::vector<std::string_view> views = line_views(text);
      limit_worker_threads(0);
      ASSERT_EQ(views.size(), expected.size());
      for (size_t i = 0; i < views.size(); i++) ASSERT_EQ(views[i], expected[i]) << "line " << i;
    }
  }
}

TEST(TextStream, PeekSeesTheEndAfterTheLastLine) {
  const std::string text = "first\nlast";
  TextStream in(text);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_NE(in.peek(), EOF);
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "last");
  EXPECT_EQ(in.peek(), EOF);
}

TEST(ColumnText, TakesOneBasedColumnsCutShortAtTheLineEnd) {
  const std::string line = "CRYST1   10.000";
  const struct {
    FixedColumns columns;
    const char* text;
  } cases[] = {
      {{1, 6}, "CRYST1"},     // first column is the first character
      {{7, 9}, "   10.000"},  // blanks are kept for the caller to trim
      {{11, 9}, "0.000"},     // a field the line ends inside is cut short
      {{15, 2}, "0"},         // the last character alone
      {{16, 3}, ""},          // a field that starts just past the end
      {{77, 2}, ""},          // far past the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns.first);
    EXPECT_EQ(column_text(line, c.columns), c.text);
  }
}

// Every byte value, repeated up to size bytes.
std::string all_byte_values(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; i++) text[i] = static_cast<char>(i * 7 % 256);
  return text;
}

// Sizes around the 64 KiB of one read call, so that the last read may end a chunk exactly.
TEST(InputFile, ReadsEveryByteOfFilesAroundTheReadSize) {
  TempDir dir;
  const std::string path = dir.file("input");
  for (const size_t size : {0, 1, 65535, 65536, 65537, 3 * 65536 + 7}) {
    SCOPED_TRACE(size);
    const std::string text = all_byte_values(size);
    write_file(path, text);
    InputFile file(path.c_str(), place::kXyzOpen);
    EXPECT_EQ(file.read_text(), text);
  }
}

TEST(InputFile, ReadsLinesOfAPipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string text = "a pipe\nhas no size\r\n";
  ASSERT_EQ(::write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fds[1]);
  const std::string path = "/proc/self/fd/" + std::to_string(fds[0]);
  InputFile file(path.c_str(), place::kXyzOpen);
  ::close(fds[0]);
  std::string read;
  const std::vector<std::string_view> lines = file.read_line_views(read);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()),
            (std::vector<std::string>{"a pipe", "has no size\r"}));
}

// Open descriptors of this process.
int open_descriptors() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (::readdir(d) != nullptr) n++;
  ::closedir(d);
  return n;
}

struct Unwound {};
[[noreturn]] void throw_unwound(int /*status*/) { throw Unwound{}; }

// The fuzz targets unwind fatal errors through a hook: the failing file is closed on the way.
TEST(InputFile, AFatalReadErrorThatUnwindsLeavesNoDescriptorOpen) {
  if (::access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no readable /proc/self/mem";
  const int before = open_descriptors();
  set_fatal_hook(throw_unwound);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_THROW(
      {
        InputFile file("/proc/self/mem", place::kXyzOpen);
        file.read_text();
      },
      Unwound);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  set_fatal_hook(nullptr);
  EXPECT_EQ(open_descriptors(), before);
}

// A reader as the tests call it, with its open-failure place.
struct ReaderCase {
  const char* name;
  int open_place;
  std::function<void(const char*)> read;
};

const ReaderCase kReaders[] = {
    {"cif", 1865, [](const char* path) { FileIO().read_data_cif(path, false); }},
    {"pdb", 950, [](const char* path) { FileIO().read_data_pdb(path); }},
    {"xyz", 736, [](const char* path) { FileIO().read_data_xyz(path); }},
    {"mol", 2901, [](const char* path) { FileIO().read_data_mol(path, 0, false); }},
};

std::string header(int place) {
  return "ERROR  durezuzir : fileio : line " + std::to_string(place) + " : \n";
}

// A folder opens, but is refused as a file that cannot be opened, by each reader alike.
TEST(ReadersDeathTest, AFolderIsAFileThatCannotBeOpened) {
  TempDir dir;
  for (const ReaderCase& r : kReaders) {
    SCOPED_TRACE(r.name);
    EXPECT_FATAL(r.read(dir.path().c_str()), 255,
                 header(r.open_place) + "Failed to open input file \"" + dir.path() + "\"\n");
  }
}

// Reading /proc/self/mem from its start fails at once with EIO, a read error that needs no
// preloaded library and so also runs under the sanitizers.
TEST(ReadersDeathTest, AFailingReadIsFatalNamingTheFileAndTheReason) {
  if (::access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no readable /proc/self/mem";
  for (const ReaderCase& r : kReaders) {
    SCOPED_TRACE(r.name);
    EXPECT_FATAL(r.read("/proc/self/mem"), 255,
                 header(place::kReadFailed.number) +
                     "Failed to read input file \"/proc/self/mem\" after 0 bytes: Input/output "
                     "error\n");
  }
}

// Address space allowed while reading /dev/zero: its endless text fills it in about a second.
const rlim_t kReadLimitBytes = rlim_t{512} << 20;

void read_under_memory_limit(const ReaderCase& r, const char* path) {
  rlimit limit;
  limit.rlim_cur = kReadLimitBytes;
  limit.rlim_max = kReadLimitBytes;
  if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
  r.read(path);
}

// /dev/zero never ends: under a memory limit each reader stops with the out-of-memory error
// rather than a misleading complaint about what the text lacks.
TEST(ReadersDeathTest, AnEndlessFileEndsInTheOutOfMemoryError) {
#ifdef CV_SANITIZE
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
  for (const ReaderCase& r : kReaders) {
    SCOPED_TRACE(r.name);
    EXPECT_FATAL(read_under_memory_limit(r, "/dev/zero"), 255,
                 header(place::kReadOutOfMemory.number) +
                     "Out of memory reading input file \"/dev/zero\" after [0-9]+ bytes\n");
  }
}

}  // namespace
