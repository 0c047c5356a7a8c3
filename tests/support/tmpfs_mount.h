// A small tmpfs mounted on a fresh folder for one test, so that a test can fill a disk; unmounted
// and removed afterwards. Mounting needs root (CI runs as root): where it is not permitted the
// test skips itself with the reason (CV_REQUIRE_TMPFS).
#ifndef TESTS_SUPPORT_TMPFS_MOUNT_H
#define TESTS_SUPPORT_TMPFS_MOUNT_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

// Name of the file with which fill() takes the free space.
const char* const kTmpfsFillerName = "filler";

class ScopedTmpfs {
 public:
  // options as for mount -o, e.g. "size=64k" or "size=64k,nr_inodes=2".
  explicit ScopedTmpfs(const std::string& options = "size=64k") {
    std::string templ = (std::filesystem::temp_directory_path() / "cvtmpfs.XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) {
      error_ = std::strerror(errno);
      return;
    }
    path_ = templ;
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      error_ = std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~ScopedTmpfs() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::rmdir(path_.c_str());
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  // Writes the file kTmpfsFillerName until the file system has no byte left; true when full.
  bool fill() const {
    const int fd = ::open(file(kTmpfsFillerName).c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return false;
    const std::string page(4096, 'f');
    for (size_t chunk : {page.size(), size_t{1}}) {
      while (::write(fd, page.data(), chunk) > 0) {
      }
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
  }

  // Names in the mounted folder.
  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      found.insert(e.path().filename().string());
    }
    return found;
  }

 private:
  std::string path_;
  std::string error_;
  bool mounted_ = false;
};

#define CV_REQUIRE_TMPFS(fs) \
  if (!(fs).mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here: " << (fs).error()

#endif
