#include "util/signal_cleanup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "temp_dir.h"
#include "util/output_file.h"

using namespace durezuzir;

namespace {

namespace fs = std::filesystem;

const OutputFilePlaces kTestPlaces = {{"testunit", 11, 255, "write"}, {"testunit", 12, 255, "rename"},
                                      {"testunit", 13, 255, "temporary"}};

// More than the stream's buffer, so that the temporary file holds data when the signal comes.
const size_t kLargeText = size_t{1} << 20;

// Run in a death test's child: opens path, writes a large text, and raises sig (0: none) while
// the temporary file is open. Exits 3 when the file does not open, 0 when the run went on and
// the file was committed.
void write_and_raise(const std::string& path, int sig) {
  OutputFile out(kTestPlaces);
  if (!out.open(path.c_str())) std::exit(3);
  std::fputs(std::string(kLargeText, 'x').c_str(), out.get());
  if (sig != 0) std::raise(sig);
  out.commit();
  std::exit(0);
}

TEST(SignalCleanupDeathTest, EachSignalRemovesTheTemporaryAndEndsTheProcessByIt) {
  for (const int sig : kCleanupSignals) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    write_file(dir.file("old.txt"), "old\n");
    for (const char* name : {"old.txt", "new.txt"}) {
      SCOPED_TRACE(name);
      EXPECT_EXIT(
          {
            install_output_signal_cleanup();
            write_and_raise(dir.file(name), sig);
          },
          ::testing::KilledBySignal(sig), "");
      EXPECT_EQ(read_file(dir.file("old.txt")), "old\n");
      EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"old.txt"});
    }
  }
}

// The soft limit of `ulimit -f`, in a death test's child; exits 5 when it cannot be set.
void limit_file_size(rlim_t bytes) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) std::exit(5);
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::exit(5);
}

// Under a file-size limit the write itself raises SIGXFSZ, half-way through the file.
TEST(SignalCleanupDeathTest, FileSizeLimitLeavesNoCutTemporary) {
  TempDir dir;
  write_file(dir.file("out.txt"), "old\n");
  EXPECT_EXIT(
      {
        limit_file_size(kLargeText / 16);
        install_output_signal_cleanup();
        write_and_raise(dir.file("out.txt"), 0);  // no signal but the limit's
      },
      ::testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(read_file(dir.file("out.txt")), "old\n");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.txt"});
}

extern "C" void exit_seven(int) { ::_exit(7); }

// The handler takes only signals whose action is the default: an ignored signal stays ignored
// (the run goes on and commits), and a handler of the process's own stays in place.
TEST(SignalCleanupDeathTest, IgnoredSignalsAndOwnHandlersAreKept) {
  TempDir dir;
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);
        install_output_signal_cleanup();
        write_and_raise(dir.file("ignored.txt"), SIGHUP);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(dir.file("ignored.txt")).size(), kLargeText);
  EXPECT_EXIT(
      {
        std::signal(SIGTERM, exit_seven);
        install_output_signal_cleanup();
        write_and_raise(dir.file("own.txt"), SIGTERM);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_FALSE(fs::exists(dir.file("own.txt")));
}

// A signal raised while the signals are held waits for the end of the hold: the code in between
// (the creation and registration of a temporary) runs to its end first.
TEST(SignalCleanupDeathTest, HeldSignalArrivesWhenTheHoldEnds) {
  TempDir dir;
  const std::string temp = dir.file(".made.txt.ABCDEF");
  const std::string marker = dir.file("after_raise");
  EXPECT_EXIT(
      {
        install_output_signal_cleanup();
        {
          const CleanupSignalsHeld held;
          std::raise(SIGINT);
          if (register_temporary(temp.c_str()) < 0) std::exit(3);
          write_file(temp, "made under the hold\n");
          write_file(marker, "");
        }
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"after_raise"});
}

TEST(SignalCleanup, TableHoldsAFixedNumberOfTemporaries) {
  int slots[kCleanupSlots];
  std::set<int> distinct;
  for (int& slot : slots) {
    slot = register_temporary("/nowhere/.x.ABCDEF");
    distinct.insert(slot);
  }
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kCleanupSlots));
  EXPECT_EQ(distinct.count(-1), 0U);
  EXPECT_EQ(register_temporary("/nowhere/.y.ABCDEF"), -1);
  release_temporary(slots[3]);
  EXPECT_EQ(register_temporary("/nowhere/.y.ABCDEF"), slots[3]);
  EXPECT_EQ(register_temporary(std::string(PATH_MAX, 'p').c_str()), -1);
  // A full table leaves an output file working; only its removal on a signal is lost.
  TempDir dir;
  {
    OutputFile out(kTestPlaces);
    ASSERT_TRUE(out.open(dir.file("out.txt").c_str()));
    std::fputs("written\n", out.get());
    out.commit();
  }
  EXPECT_EQ(read_file(dir.file("out.txt")), "written\n");
  for (const int slot : slots) release_temporary(slot);
  const int again = register_temporary("/nowhere/.x.ABCDEF");
  EXPECT_NE(again, -1);
  release_temporary(again);
}

}  // namespace
