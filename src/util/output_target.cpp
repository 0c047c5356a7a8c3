#include "util/output_target.h"

#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace durezuzir {

namespace {

// The folder part of path with its closing "/", empty for a bare name (the working directory).
std::string folder_part(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_part(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folder_or_here(const std::string& path) {
  const std::string folder = folder_part(path);
  return folder.empty() ? std::string(".") : folder;
}

// The links of Linux's /proc (/proc/self/fd/1, /proc/self/cwd) stand for open files and folders;
// their text may be "pipe:[...]", a deleted file or a path of another mount namespace. Other
// systems have no such links.
bool link_on_proc(const std::string& link) {
#if defined(__linux__)
  struct statfs fs {};
  return ::statfs(folder_or_here(link).c_str(), &fs) == 0 &&
         static_cast<unsigned long>(fs.f_type) == PROC_SUPER_MAGIC;
#else
  (void)link;
  return false;
#endif
}

// The text of a link; false (errno set) when it cannot be read or does not fit a path.
bool read_link(const std::string& link, std::string* text) {
  std::vector<char> buffer(PATH_MAX);
  const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (n < 0) return false;
  if (static_cast<size_t>(n) >= buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  text->assign(buffer.data(), static_cast<size_t>(n));
  return true;
}

WriteTarget failed(int error) {
  WriteTarget target;
  target.error = error;
  return target;
}

WriteTarget in_place(const std::string& path) {
  WriteTarget target;
  target.path = path;
  target.exists = true;
  target.in_place = true;
  return target;
}

}  // namespace

WriteTarget resolve_write_target(const std::string& path) {
  std::string current = path;
  for (int hops = 0;; hops++) {
    WriteTarget target;
    target.path = current;
    if (::lstat(current.c_str(), &target.status) != 0) {
      if (errno != ENOENT) return failed(errno);
      return target;  // a new file, made where the last link points
    }
    if (!S_ISLNK(target.status.st_mode)) {
      target.exists = true;
      target.in_place = !S_ISREG(target.status.st_mode);
      if (target.in_place) target.path = path;
      return target;
    }
    if (link_on_proc(current)) return in_place(path);
    if (hops == kMaxLinkHops) return failed(ELOOP);
    std::string text;
    if (!read_link(current, &text)) return failed(errno);
    if (text.empty() || text[0] != '/') text.insert(0, folder_part(current));
    current = std::move(text);
  }
}

bool same_replaced_file(const std::string& a, const std::string& b) {
  const WriteTarget ta = resolve_write_target(a);
  const WriteTarget tb = resolve_write_target(b);
  if (ta.error != 0 || tb.error != 0 || ta.in_place || tb.in_place || ta.exists != tb.exists) {
    return false;
  }
  if (ta.exists) {
    return ta.status.st_dev == tb.status.st_dev && ta.status.st_ino == tb.status.st_ino;
  }
  struct stat fa {};
  struct stat fb {};
  return name_part(ta.path) == name_part(tb.path) &&
         ::stat(folder_or_here(ta.path).c_str(), &fa) == 0 &&
         ::stat(folder_or_here(tb.path).c_str(), &fb) == 0 && fa.st_dev == fb.st_dev &&
         fa.st_ino == fb.st_ino;
}

}  // namespace durezuzir
