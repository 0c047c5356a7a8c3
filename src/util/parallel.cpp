// Thread count of the deterministic parallel loops.
#include "util/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace durezuzir {

namespace {

constexpr int kMaxWorkerThreads = 8;
std::atomic<int> worker_limit{0};
thread_local bool loop_helper = false;

// CPUs this process may run on (a taskset or container limit counts) where the system tells,
// else the hardware's; asked once, as the answer costs system calls.
int usable_cpus() {
  static const int cpus = [] {
#if defined(CPU_COUNT)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    return hardware > 0 ? hardware : 1;
  }();
  return cpus;
}

}  // namespace

int worker_threads() {
  int n = std::min(usable_cpus(), kMaxWorkerThreads);
  const int limit = worker_limit.load();
  if (limit > 0) n = std::min(n, limit);
  return n;
}

void limit_worker_threads(int n) { worker_limit.store(n > 0 ? n : 0); }

bool on_loop_helper_thread() { return loop_helper; }

void mark_loop_helper_thread() { loop_helper = true; }

}  // namespace durezuzir
