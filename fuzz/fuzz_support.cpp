#include "fuzz_support.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "util/fatal.h"

using namespace durezuzir;

namespace {

namespace fs = std::filesystem;

[[noreturn]] void throw_fatal(int status) { throw FuzzFatal{status}; }

// The private folder of this process, in memory when /dev/shm exists; removed at exit.
std::string g_folder;

void remove_folder() {
  std::error_code ec;
  if (!g_folder.empty()) fs::remove_all(g_folder, ec);
}

// Progress lines and fatal messages go to standard output: silenced unless CV_FUZZ_STDOUT is set.
void setup_once() {
  static bool done = false;
  if (done) return;
  done = true;
  set_fatal_hook(throw_fatal);
  if (std::getenv("CV_FUZZ_STDOUT") == nullptr && std::freopen("/dev/null", "w", stdout) == nullptr)
    std::abort();
  const char* base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string templ = std::string(base) + "/cvfuzz.XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr) std::abort();
  g_folder = templ;
  std::atexit(remove_folder);
}

// Removes everything a run left in the folder; the folder itself stays.
void empty_folder() {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(g_folder, ec)) fs::remove_all(e, ec);
}

}  // namespace

void fuzz_require_finite(const std::vector<double>& values, const char* what) {
  for (const double v : values) {
    if (!std::isfinite(v)) {
      std::fprintf(stderr, "fuzz: %s holds a non-finite value after a completed run\n", what);
      std::abort();
    }
  }
}

void fuzz_run_guarded(const std::function<void()>& body) {
  setup_once();
  try {
    body();
  } catch (const FuzzFatal&) {
    // A documented fatal error: the expected end for a bad input.
  }
}

void fuzz_run_on_file(const uint8_t* data, size_t size, const char* name,
                      const std::function<void(const std::string&, const std::string&)>& body) {
  setup_once();
  const std::string path = g_folder + "/" + name;
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
  }
  fuzz_run_guarded([&] { body(g_folder, path); });
  empty_folder();
}
