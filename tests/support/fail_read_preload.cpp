// Loaded with LD_PRELOAD into a program under test: the bytes of the file CV_FAIL_READ_PATH from
// offset CV_FAIL_READ_AFTER on cannot be read; a read or pread that reaches them returns the
// bytes before them, and the next one fails with EIO, as a failing disk would. The file is told
// by device and inode, so any spelling of its path matches.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

const int kMaxTrackedFd = 1024;

// Bytes of the watched file read so far through each open descriptor (its offset, where it has
// none); -1 when not watched.
long long g_read_so_far[kMaxTrackedFd];
bool g_ready = false;

void init_once() {
  if (g_ready) return;
  g_ready = true;
  for (long long& n : g_read_so_far) n = -1;
}

template <typename F>
F real(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool is_watched_file(int fd) {
  const char* path = std::getenv("CV_FAIL_READ_PATH");
  struct stat watched;
  struct stat opened;
  if (path == nullptr || ::stat(path, &watched) != 0 || ::fstat(fd, &opened) != 0) return false;
  return watched.st_dev == opened.st_dev && watched.st_ino == opened.st_ino;
}

int track(int fd) {
  init_once();
  if (fd >= 0 && fd < kMaxTrackedFd) g_read_so_far[fd] = is_watched_file(fd) ? 0 : -1;
  return fd;
}

long long fail_after() {
  const char* text = std::getenv("CV_FAIL_READ_AFTER");
  return text != nullptr ? std::atoll(text) : 0;
}

mode_t mode_argument(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using ReadFn = ssize_t (*)(int, void*, size_t);
using PreadFn = ssize_t (*)(int, void*, size_t, off_t);

// Bytes that a read of count at offset may return before the failing ones; -1 when it fails.
long long readable(long long offset, size_t count) {
  const long long left = fail_after() - offset;
  if (left <= 0) return -1;
  return static_cast<unsigned long long>(left) < count ? left : static_cast<long long>(count);
}
using CloseFn = int (*)(int);

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return track(real<OpenFn>("open")(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return track(real<OpenFn>("open64")(path, flags, mode));
}

int openat(int dir_fd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return track(real<OpenAtFn>("openat")(dir_fd, path, flags, mode));
}

int openat64(int dir_fd, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = mode_argument(flags, args);
  va_end(args);
  return track(real<OpenAtFn>("openat64")(dir_fd, path, flags, mode));
}

ssize_t read(int fd, void* buffer, size_t count) {
  init_once();
  const ReadFn read_fn = real<ReadFn>("read");
  if (fd < 0 || fd >= kMaxTrackedFd || g_read_so_far[fd] < 0) return read_fn(fd, buffer, count);
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  const long long asked = readable(offset >= 0 ? offset : g_read_so_far[fd], count);
  if (asked < 0) {
    errno = EIO;
    return -1;
  }
  const ssize_t n = read_fn(fd, buffer, static_cast<size_t>(asked));
  if (n > 0) g_read_so_far[fd] += n;
  return n;
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  init_once();
  const PreadFn pread_fn = real<PreadFn>("pread");
  if (fd < 0 || fd >= kMaxTrackedFd || g_read_so_far[fd] < 0)
    return pread_fn(fd, buffer, count, offset);
  const long long asked = readable(offset, count);
  if (asked < 0) {
    errno = EIO;
    return -1;
  }
  return pread_fn(fd, buffer, static_cast<size_t>(asked), offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return pread(fd, buffer, count, offset);
}

int close(int fd) {
  init_once();
  if (fd >= 0 && fd < kMaxTrackedFd) g_read_so_far[fd] = -1;
  return real<CloseFn>("close")(fd);
}

}  // extern "C"
