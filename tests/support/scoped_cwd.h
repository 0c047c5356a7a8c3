// Runs a test in another working directory, so that paths can be given without a folder part.
#ifndef TESTS_SUPPORT_SCOPED_CWD_H
#define TESTS_SUPPORT_SCOPED_CWD_H

#include <filesystem>
#include <string>

class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() { std::filesystem::current_path(saved_); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path saved_;
};

#endif
