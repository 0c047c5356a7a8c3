// Thread count of the deterministic parallel loops.
#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr int kMaxWorkerThreads = 8;
std::atomic<int> worker_limit{0};

}  // namespace

int worker_threads() {
  const int hardware = static_cast<int>(std::thread::hardware_concurrency());
  int n = hardware > 0 ? std::min(hardware, kMaxWorkerThreads) : 1;
  const int limit = worker_limit.load();
  if (limit > 0) n = std::min(n, limit);
  return n;
}

void limit_worker_threads(int n) { worker_limit.store(n > 0 ? n : 0); }
