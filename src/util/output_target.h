// Where a write to a path lands. Symbolic links are followed to the file that they name, so that
// an output reached through a link replaces that file and the link stays a link.
#ifndef CVUTIL_OUTPUT_TARGET_H
#define CVUTIL_OUTPUT_TARGET_H

#include <sys/stat.h>

#include <string>

namespace durezuzir {

// Links followed at most before a path counts as a loop (ELOOP), as the kernel counts them.
constexpr int kMaxLinkHops = 40;

struct WriteTarget {
  int error = 0;          // errno when the path cannot be followed (ELOOP, EACCES, ENOTDIR...)
  std::string path;       // the name that a replacement takes: the end of the link chain
  bool exists = false;    // path names an existing file; status holds its status
  bool in_place = false;  // written through and never replaced (see resolve_write_target)
  struct stat status {};
};

// Follows path through its chain of symbolic links, relative link texts from the folder of the
// link. The end is either missing (a new file, or a dangling link), a regular file (replaced), or
// something that is written in place: a device, FIFO, socket or folder, or a link of /proc (such
// as /dev/stdout -> /proc/self/fd/1), whose text names an open file rather than a path that may
// be replaced.
WriteTarget resolve_write_target(const std::string& path);

// True when writing to a and writing to b would replace one and the same file: both end at the
// same regular file (device and inode), or at the same missing name (same folder, same name).
// Targets written in place are never the same: nothing of theirs is replaced.
bool same_replaced_file(const std::string& a, const std::string& b);

}  // namespace durezuzir

#endif
