// Loaded with LD_PRELOAD into a program under test: raises the signal CV_RAISE_SIGNAL (a number)
// once, at the point of the first temporary output file's life that CV_RAISE_AT names:
//   created   right after the file is created (opened with an "x" mode),
//   renaming  right before it is renamed onto its target,
//   renamed   right after that rename.
// So a test can put a Ctrl-C or a kill at an exact point of a real run.
#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool g_raised = false;

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void raise_at(const char* point) {
  const char* at = std::getenv("CV_RAISE_AT");
  const char* sig = std::getenv("CV_RAISE_SIGNAL");
  if (g_raised || at == nullptr || sig == nullptr || std::strcmp(at, point) != 0) return;
  g_raised = true;
  ::raise(std::atoi(sig));
}

using FopenFn = FILE* (*)(const char*, const char*);
using RenameFn = int (*)(const char*, const char*);

FILE* open_and_watch(const char* name, const char* path, const char* mode) {
  FILE* fp = real<FopenFn>(name)(path, mode);
  if (fp != nullptr && std::strchr(mode, 'x') != nullptr) raise_at("created");
  return fp;
}

}  // namespace

extern "C" {

FILE* fopen(const char* path, const char* mode) { return open_and_watch("fopen", path, mode); }

FILE* fopen64(const char* path, const char* mode) { return open_and_watch("fopen64", path, mode); }

int rename(const char* from, const char* to) {
  raise_at("renaming");
  const int result = real<RenameFn>("rename")(from, to);
  raise_at("renamed");
  return result;
}

}  // extern "C"
