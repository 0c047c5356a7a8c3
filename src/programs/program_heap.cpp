// How the four programs use the heap. A run of a large cell allocates and frees arrays of the
// cell's size step after step and touches some 200 bytes per atom: freed blocks stay for the
// next step, and fresh heap memory is offered 2 MiB pages (transparent huge pages), so that it
// faults in one frame at a time instead of one 4 KiB page at a time, with fewer TLB misses in the
// random-access steps. The system may decline the offer; only speed depends on it. A large block
// allocated on the main thread is also faulted in on all threads at once: the kernel clears each
// fresh page at its first touch, which would otherwise happen on the one thread that fills it.
// The settings are glibc's and the page advice Linux's; elsewhere the system's heap stays as it is.
#include "programs/program_heap.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>

#include "util/parallel.h"

using namespace durezuzir;

// glibc's heap settings, the break that its main heap grows at (sbrk) and the offer of 2 MiB
// pages: glibc declares sbrk and MADV_HUGEPAGE with the same extensions.
#if defined(__GLIBC__) && defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD) && \
    defined(M_ARENA_MAX) && defined(M_TOP_PAD) && defined(MADV_HUGEPAGE)
#define CV_TUNED_HEAP 1
#else
#define CV_TUNED_HEAP 0
#endif

bool durezuzir::program_heap_tuned() { return CV_TUNED_HEAP != 0; }

#if CV_TUNED_HEAP

namespace {

// Blocks up to this size come from the heap, and freed ones stay there (bytes); larger ones are
// mapped on their own.
constexpr int kHeapBlockLimit = 32 << 20;
constexpr int kHeapKeepLimit = 1 << 30;
// One heap for every thread: what the parallel steps free is reused by the next step, not kept in
// a heap of a thread that has ended. Their allocations are few and large, so sharing costs nothing.
constexpr int kHeapArenas = 1;
// The heap grows by this much beyond each request (bytes): every step then holds whole 2 MiB
// frames that nothing has touched yet, which a 2 MiB page can back. Untouched, it costs no memory,
// but address space: the large pad is set only once a request of kLargeRunFrom bytes, or a heap
// grown by kLargeRunHeap, shows a large run, so that a small input (a few hundred KB of heap)
// runs within a small address-space limit (ulimit -v) on the small pad.
constexpr int kHeapGrowthPad = 64 << 20;
constexpr int kSmallRunPad = 8 << 20;
constexpr std::size_t kLargeRunFrom = std::size_t{1} << 20;
constexpr std::ptrdiff_t kLargeRunHeap = std::ptrdiff_t{1} << 20;

constexpr std::uintptr_t kPageBytes = 4096;
// Blocks from this size on are faulted in on all threads when the main thread allocates them, in
// pieces of kFaultPiece (bytes).
constexpr std::size_t kFaultInFrom = std::size_t{4} << 20;
constexpr std::size_t kFaultPiece = std::size_t{2} << 20;

// The thread that set the heap up; blocks allocated by others are filled in parallel already.
std::thread::id main_thread;

// End of the heap as far as it has been offered 2 MiB pages; null before the first allocation.
std::atomic<char*> offered_heap_end{nullptr};

// Start of the heap when the programs set it up.
char* heap_start = nullptr;
// Whether the heap grows by kHeapGrowthPad (the run has shown itself large).
std::atomic<bool> padded{false};

void pad_heap_growth() {
  if (!padded.load(std::memory_order_relaxed) && !padded.exchange(true))
    mallopt(M_TOP_PAD, kHeapGrowthPad);
}

// Gives advice for the whole pages within [from, to).
void advise_pages(char* from, char* to, int advice) {
  char* const first = from + (kPageBytes - reinterpret_cast<std::uintptr_t>(from) % kPageBytes) %
                                 kPageBytes;
  char* const last = to - reinterpret_cast<std::uintptr_t>(to) % kPageBytes;
  if (last > first) (void)madvise(first, static_cast<std::size_t>(last - first), advice);
}

// Offers 2 MiB pages for [from, to); the system backs with one every 2 MiB frame of the range
// that nothing has touched yet.
void offer_huge_pages(char* from, char* to) { advise_pages(from, to, MADV_HUGEPAGE); }

// Faults in the pages of a block of bytes on all threads (pages already in place cost a look).
// Only speed depends on it: a system without the advice skips it, and headers without it (before
// Linux 5.14) leave the pages to fault in at their first touch.
#if defined(MADV_POPULATE_WRITE)
void fault_in(void* block, std::size_t bytes) {
  char* const start = static_cast<char*>(block);
  const std::size_t pieces = (bytes + kFaultPiece - 1) / kFaultPiece;
  for_each_chunk(pieces, [&](std::size_t k) {
    char* const from = start + k * kFaultPiece;
    advise_pages(from, k + 1 == pieces ? start + bytes : from + kFaultPiece, MADV_POPULATE_WRITE);
  });
}
#else
void fault_in(void*, std::size_t) {}
#endif

// After an allocation of bytes at block: offers the heap grown since the last offer (the heap
// that exists before the first allocation stays as it is), and a block mapped on its own.
void offer_new_memory(void* block, std::size_t bytes) {
  char* const end = static_cast<char*>(sbrk(0));
  if (heap_start != nullptr && end - heap_start >= kLargeRunHeap) pad_heap_growth();
  char* offered = offered_heap_end.load(std::memory_order_relaxed);
  // Of threads that race here, the one that moves the mark makes the offer.
  if (end > offered && offered_heap_end.compare_exchange_strong(offered, end) &&
      offered != nullptr)
    offer_huge_pages(offered, end);
  if (bytes >= static_cast<std::size_t>(kHeapBlockLimit)) {
    char* const start = static_cast<char*>(block);
    offer_huge_pages(start, start + bytes);
  }
}

// operator new's contract: the new-handler, if one is set, may free memory for another try.
// Unused in sanitized builds, which keep the sanitizer's operators.
[[maybe_unused]] void* allocate(std::size_t bytes) {
  if (bytes >= kLargeRunFrom) pad_heap_growth();  // before the heap grows for it
  for (;;) {
    void* block = std::malloc(bytes > 0 ? bytes : 1);
    if (block != nullptr) {
      offer_new_memory(block, bytes);
      if (bytes >= kFaultInFrom && std::this_thread::get_id() == main_thread)
        fault_in(block, bytes);
      return block;
    }
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void durezuzir::set_up_program_heap() {
  main_thread = std::this_thread::get_id();
  heap_start = static_cast<char*>(sbrk(0));
  mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit);
  mallopt(M_TRIM_THRESHOLD, kHeapKeepLimit);
  mallopt(M_ARENA_MAX, kHeapArenas);
  mallopt(M_TOP_PAD, kSmallRunPad);
}

// The programs' allocations go through malloc, followed by the offer. Sanitized builds keep the
// sanitizer's own operators, which check that each block is freed the way it was allocated.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
#endif

#else

// The system's heap and allocation operators stay as they are.
void durezuzir::set_up_program_heap() {}

#endif
