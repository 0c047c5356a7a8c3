// Environment variables for the programs that a test starts.
#ifndef TESTS_SUPPORT_SCOPED_ENV_H
#define TESTS_SUPPORT_SCOPED_ENV_H

#include <cstdlib>
#include <string>

// One environment variable for the programs started while it lives, restored afterwards; the
// test process itself is not affected (its own libraries are loaded already).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_value_ = old != nullptr;
    if (had_value_) old_value_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_value_)
      ::setenv(name_, old_value_.c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_value_ = false;
  std::string old_value_;
};

// The value of an environment variable, empty when it is not set.
inline std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A library of tests/support preloaded into the programs started while it lives.
class ScopedPreload {
 public:
  explicit ScopedPreload(const std::string& library)
      : preload_("LD_PRELOAD", library),
        // The sanitizer runtime wants to come first; the preloaded library comes before it.
        asan_("ASAN_OPTIONS", env_or_empty("ASAN_OPTIONS") + ":verify_asan_link_order=0") {}

 private:
  ScopedEnv preload_;
  ScopedEnv asan_;
};

#endif
