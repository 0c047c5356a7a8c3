#include "util/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "util/fatal.h"
#include "util/output_target.h"
#include "util/signal_cleanup.h"
#include "util/text_format.h"

namespace durezuzir {

struct OutputFileState {
  std::string path;    // as the caller named it, in every message
  std::string target;  // the file that the temporary replaces: path with its links followed
  std::string temp;    // the temporary file; empty when the target is written in place
  int temp_slot = -1;  // its registration for removal on a signal
  FILE* fp = nullptr;
  std::unique_ptr<char[]> buffer;  // the stream's buffer while a temporary file is open
};

namespace {

// Longest part of the target's name taken into the temporary name, so that the leading dot and
// the suffix keep it within the usual limit of 255 bytes for a file name.
constexpr size_t kTempStemMax = 240;
// Random characters that end a temporary name, and the names tried before giving up.
constexpr int kTempSuffixLength = 6;
constexpr int kTempAttempts = 100;
// Permission bits carried over from a replaced file (set-id bits are dropped, as a write does).
constexpr mode_t kPermissionBits = 0777;
// Stream buffer of a temporary file, given at open so that stdio neither allocates one nor asks
// the file system for its block size: many small files each pay only their own writes.
constexpr size_t kTempBufferBytes = size_t{64} * 1024;

// Files opened and neither committed nor discarded: a fatal error removes their temporaries.
std::vector<OutputFileState*>& live_files() {
  static std::vector<OutputFileState*> files;
  return files;
}

void forget(OutputFileState* state) {
  std::vector<OutputFileState*>& files = live_files();
  for (size_t i = 0; i < files.size(); i++) {
    if (files[i] == state) {
      files.erase(files.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// Closes the stream and removes the temporary file; the target stays as it was.
void discard(OutputFileState* state) {
  if (state == nullptr) return;
  if (state->fp != nullptr) std::fclose(state->fp);
  state->fp = nullptr;
  if (!state->temp.empty()) ::unlink(state->temp.c_str());
  release_temporary(state->temp_slot);
  state->temp_slot = -1;
  state->temp.clear();
  forget(state);
}

void discard_all_unfinished() {
  std::vector<OutputFileState*> files;
  files.swap(live_files());
  for (OutputFileState* state : files) discard(state);
}

// "<folder>/.<name>." beside path; a random suffix completes the temporary name.
std::string temp_stem(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name.substr(0, kTempStemMax) + ".";
}

std::string random_suffix() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand engine(static_cast<unsigned>(::getpid()) ^
                                 static_cast<unsigned>(std::time(nullptr)));
  std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
  std::string suffix(kTempSuffixLength, ' ');
  for (char& c : suffix) c = kLetters[pick(engine)];
  return suffix;
}

// Creates a new temporary file beside path, exclusively ("wx": never an existing file), with the
// permissions fopen gives a new file under the umask, registered for removal on a signal (slot).
// Null (errno set) when none can be created.
FILE* create_temporary(const std::string& path, std::string* temp, int* slot) {
  const std::string stem = temp_stem(path);
  for (int attempt = 0; attempt < kTempAttempts; attempt++) {
    *temp = stem + random_suffix();
    const CleanupSignalsHeld held;
    *slot = register_temporary(temp->c_str());
    FILE* fp = std::fopen(temp->c_str(), "wx");
    if (fp != nullptr) return fp;
    const int reason = errno;
    release_temporary(*slot);
    *slot = -1;
    errno = reason;
    if (reason != EEXIST) return nullptr;
  }
  return nullptr;
}

// Gives the temporary file the owner and permissions of the target it replaces, which writing in
// place would keep. False when it cannot.
bool take_target_mode(int fd, const struct stat& target) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return false;
  if ((made.st_uid != target.st_uid || made.st_gid != target.st_gid) &&
      ::fchown(fd, target.st_uid, target.st_gid) != 0) {
    return false;
  }
  const mode_t mode = target.st_mode & kPermissionBits;
  return (made.st_mode & kPermissionBits) == mode || ::fchmod(fd, mode) == 0;
}

// Outcomes of open_temporary.
enum class TempOutcome { kOpened, kInPlace, kNotCreated };

// Creates the temporary file beside the target and opens its stream, with the owner and mode of
// the target when it exists. kInPlace when the owner or mode cannot be kept, kNotCreated (errno
// set) when no temporary file can be created.
TempOutcome open_temporary(OutputFileState* state, const WriteTarget& target) {
  std::string temp;
  int slot = -1;
  FILE* fp = create_temporary(target.path, &temp, &slot);
  if (fp == nullptr) return TempOutcome::kNotCreated;
  if (target.exists && !take_target_mode(::fileno(fp), target.status)) {
    std::fclose(fp);
    ::unlink(temp.c_str());
    release_temporary(slot);
    return TempOutcome::kInPlace;
  }
  state->buffer.reset(new char[kTempBufferBytes]);
  std::setvbuf(fp, state->buffer.get(), _IOFBF, kTempBufferBytes);
  state->target = target.path;
  state->temp = temp;
  state->temp_slot = slot;
  state->fp = fp;
  return TempOutcome::kOpened;
}

std::string write_failure(const char* path, int reason) {
  return strprintf("Failed to write output file \"%s\": %s\n", path, std::strerror(reason));
}

[[noreturn]] void fail(OutputFileState* state, const FatalPlace& place,
                       const std::string& message) {
  discard(state);
  fatal_error(place, message);
}

}  // namespace

OutputFile::OutputFile(const OutputFilePlaces& places) : places_(places) {}

OutputFile::~OutputFile() { discard(state_.get()); }

OutputFile::OutputFile(OutputFile&& other) noexcept = default;

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    discard(state_.get());
    places_ = other.places_;
    state_ = std::move(other.state_);
  }
  return *this;
}

bool OutputFile::open(const char* path) {
  discard(state_.get());
  state_ = std::make_unique<OutputFileState>();
  state_->path = path;
  // No file has an empty name (fopen fails alike); the temporary would be "..XXXXXX".
  if (*path == '\0') {
    errno = ENOENT;
    return false;
  }
  const WriteTarget target = resolve_write_target(path);
  if (target.error != 0) {
    errno = target.error;
    return false;
  }
  // A file that fopen could not open for writing is refused alike.
  if (target.exists && !target.in_place && ::access(target.path.c_str(), W_OK) != 0) return false;
  // A device, FIFO or link of /proc is written through by fopen below, which follows the same
  // links; replacing it would swap it for a plain file.
  if (!target.in_place) {
    const TempOutcome made = open_temporary(state_.get(), target);
    // A folder that takes no new file: fopen would fail alike, and the caller says so.
    if (made == TempOutcome::kNotCreated && !target.exists) return false;
    if (made == TempOutcome::kNotCreated) {
      fatal_error(places_.temp_failed,
                  strprintf("Failed to create a temporary file beside output file \"%s\": %s\n",
                            path, std::strerror(errno)));
    }
  }
  if (state_->fp == nullptr) state_->fp = std::fopen(path, "w");
  if (state_->fp == nullptr) return false;
  live_files().push_back(state_.get());
  add_fatal_cleanup(discard_all_unfinished);
  errno = 0;  // so that commit() tells a write's own reason from an older one
  return true;
}

FILE* OutputFile::get() const { return state_ ? state_->fp : nullptr; }

void OutputFile::commit() {
  if (!state_ || state_->fp == nullptr) return;
  OutputFileState* state = state_.get();
  const char* path = state->path.c_str();
  if (std::fflush(state->fp) != 0 || std::ferror(state->fp)) {
    // A write that failed before the flush left the stream's error flag and its reason in errno.
    const int reason = errno != 0 ? errno : EIO;
    fail(state, places_.write_failed, write_failure(path, reason));
  }
  FILE* fp = state->fp;
  state->fp = nullptr;
  if (std::fclose(fp) != 0) {
    fail(state, places_.write_failed, write_failure(path, errno));
  }
  if (!state->temp.empty() && std::rename(state->temp.c_str(), state->target.c_str()) != 0) {
    fail(state, places_.rename_failed,
         strprintf("Failed to replace output file \"%s\" by its temporary file \"%s\": %s\n", path,
                   state->temp.c_str(), std::strerror(errno)));
  }
  // Released after the rename: a signal in between finds no temporary, and the target stays.
  release_temporary(state->temp_slot);
  state->temp_slot = -1;
  state->temp.clear();
  forget(state);
}

}  // namespace durezuzir
