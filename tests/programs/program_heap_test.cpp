// The programs' heap: large blocks and the heap grown for them are offered 2 MiB pages, a large
// block of the main thread comes faulted in, and the replaced allocation operators keep their
// contract.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "programs/program_heap.h"
#include "run_program.h"

using namespace durezuzir;

namespace {

// The system's transparent-huge-page mode: "always", "madvise" or "never" (empty if unknown).
std::string huge_page_mode() {
  std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string word;
  while (in >> word) {
    if (word.size() > 2 && word.front() == '[' && word.back() == ']')
      return word.substr(1, word.size() - 2);
  }
  return std::string();
}

// Whether the mapping holding address may take 2 MiB pages ("THPeligible" of /proc/self/smaps);
// false when no mapping holds it.
bool may_take_huge_pages(const void* address) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(maps, line)) {
    unsigned long from = 0;
    unsigned long to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = a >= from && a < to;
      continue;
    }
    if (inside && line.rfind("THPeligible:", 0) == 0) return line.find('1') != std::string::npos;
  }
  return false;
}

class ProgramHeap : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef CV_SANITIZE
    GTEST_SKIP() << "sanitized builds keep the sanitizer's allocation operators";
#endif
    if (!program_heap_tuned()) GTEST_SKIP() << "the system's heap is kept as it is";
    // Under "always" every mapping may take them and the check could not fail.
    if (huge_page_mode() != "madvise") GTEST_SKIP() << "huge pages are not given on request here";
    set_up_program_heap();
  }
};

TEST_F(ProgramHeap, BlocksOfTheCellsSizeMayTakeHugePages) {
  struct Case {
    const char* what;
    size_t bytes;
  };
  // Below the heap-block limit the heap grows for the block; above it, the block has its own map.
  const Case cases[] = {{"heap block", size_t{24} << 20}, {"own mapping", size_t{48} << 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char> block(c.bytes, 1);
    // Its middle, which lies in memory grown or mapped for it, past any heap of before.
    EXPECT_TRUE(may_take_huge_pages(block.data() + c.bytes / 2));
  }
}

TEST_F(ProgramHeap, FailedAllocationAsksTheNewHandlerThenThrows) {
  static int calls = 0;
  calls = 0;
  const std::new_handler before = std::set_new_handler([] {
    calls++;
    std::set_new_handler(nullptr);  // the next failure throws
  });
  EXPECT_THROW(static_cast<void>(::operator new(SIZE_MAX / 2)), std::bad_alloc);
  EXPECT_EQ(calls, 1);
  std::set_new_handler(before);
  void* block = ::operator new(0);  // a zero-size request gives a distinct, freeable block
  EXPECT_NE(block, nullptr);
  ::operator delete(block);
}

// Whether the system faults pages in on request (MADV_POPULATE_WRITE, Linux 5.14).
bool faults_in_on_request() {
#if !defined(MADV_POPULATE_WRITE)
  return false;
#else
  const size_t bytes = 1 << 16;
  void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return false;
  const bool ok = madvise(map, bytes, MADV_POPULATE_WRITE) == 0;
  munmap(map, bytes);
  return ok;
#endif
}

// Share of the whole pages of [block, block + bytes) that are resident.
double resident_share(const void* block, size_t bytes) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) / page * page;
  const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) / page * page;
  std::vector<unsigned char> in_core((to - from) / page);
  if (mincore(reinterpret_cast<void*>(from), to - from, in_core.data()) != 0) return -1.0;
  size_t resident = 0;
  for (unsigned char c : in_core) resident += c & 1U;
  return static_cast<double>(resident) / static_cast<double>(in_core.size());
}

TEST(ProgramHeapFaultIn, LargeBlockOfTheMainThreadComesResident) {
#ifdef CV_SANITIZE
  GTEST_SKIP() << "sanitized builds keep the sanitizer's allocation operators";
#endif
  if (!program_heap_tuned()) GTEST_SKIP() << "the system's heap is kept as it is";
  if (!faults_in_on_request()) GTEST_SKIP() << "the system does not fault pages in on request";
  set_up_program_heap();  // this thread is the main one
  const size_t bytes = size_t{40} << 20;
  void* block = ::operator new(bytes);
  EXPECT_EQ(resident_share(block, bytes), 1.0);  // before anything writes to it
  ::operator delete(block);
}

// The heap grows in large steps only for a large cell: a small input runs within 64 MiB of address
// space, with the result of a run without limit.
TEST(ProgramHeapSmallInput, RunsWithin64MiBOfAddressSpace) {
#ifdef CV_SANITIZE
  GTEST_SKIP() << "the sanitizers' runtime needs more address space than the limit";
#endif
  const size_t limit = size_t{64} << 20;
  const GoldenCase cases[] = {
      {"xyzsplit_urea", "xyzsplit", {"urea.cif"}, {"examples/urea.cif"}, "", limit},
      {"molsplit_urea_stub", "molsplit", {"urea.cif", "urea_mol"}, {"examples/urea.cif"}, "", limit},
      {"symexpand_urea", "symexpand", {"urea.cif", "urea_P1.cif"}, {"examples/urea.cif"}, "", limit},
      {"pdbcryst_urea", "pdbcryst", {"urea.pdb", "urea_from_pdb.cif", "-verbose"},
       {"examples/urea.pdb"}, "", limit},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    run_golden_case(c);
  }
}

}  // namespace
