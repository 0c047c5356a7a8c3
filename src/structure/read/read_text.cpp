#include "read/read_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "read/input_checks.h"
#include "util/fatal.h"
#include "util/parallel.h"
#include "util/text_format.h"
#include "verbose_switch.h"

namespace durezuzir {

namespace {

// Bytes asked of one read call.
const size_t kReadChunkBytes = size_t{1} << 16;
// Regular files from this size on are read in pieces of kReadPieceBytes on several threads (the
// copy out of the system's cache is the read's cost); the pieces depend on the size alone.
const size_t kParallelReadBytes = size_t{8} << 20;
const size_t kReadPieceBytes = size_t{4} << 20;

// One read or pread call, repeated while a signal interrupts it.
template <class Call>
ssize_t retrying(Call call) {
  ssize_t n;
  do {
    n = call();
  } while (n < 0 && errno == EINTR);
  return n;
}

// What reading one piece gave: its bytes up to the end of the file or an error (errno, else 0).
struct PieceRead {
  size_t got = 0;
  int error = 0;
};

// Reads count bytes at offset into buffer, stopping early at the end of the file or an error.
PieceRead read_piece(int fd, char* buffer, size_t offset, size_t count) {
  PieceRead r;
  while (r.got < count) {
    const ssize_t n = retrying([&] {
      return ::pread(fd, buffer + r.got, count - r.got, static_cast<off_t>(offset + r.got));
    });
    if (n < 0) {
      r.error = errno;
      return r;
    }
    if (n == 0) return r;
    r.got += static_cast<size_t>(n);
  }
  return r;
}

// Names in the six cell lines, "beta" padded to the two blanks its line has always had.
const char* const kCellLineNames[6] = {"a", "b", "c", "alpha", "beta ", "gamma"};

}  // namespace

std::string column_text(std::string_view line, const FixedColumns& c) {
  const size_t start = c.first - 1;
  if (start >= line.size()) return std::string();
  return std::string(line.substr(start, c.width));
}

int clamped_int(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<int>(std::min<long>(std::max<long>(value, INT_MIN), INT_MAX));
}

InputFile::InputFile(const char* path, const FatalPlace& open_place) : path_(path) {
  do {
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) fatal_input_not_opened(open_place, path_);
  struct stat st;
  // A folder opens, but holds no text to read.
  if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    close_file();
    fatal_input_not_opened(open_place, path_);
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) size_hint_ = static_cast<size_t>(st.st_size);
}

InputFile::~InputFile() { close_file(); }

void InputFile::close_file() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void InputFile::fatal_out_of_memory(size_t bytes) const {
  fatal_error(
      place::kReadOutOfMemory, "",
      strprintf("Out of memory reading input file \"%s\" after %zu bytes\n", path_.c_str(), bytes));
}

void InputFile::fatal_read_failed(size_t bytes, int error) const {
  fatal_error(place::kReadFailed, "",
              strprintf("Failed to read input file \"%s\" after %zu bytes: %s\n", path_.c_str(),
                        bytes, std::strerror(error)));
}

void InputFile::read_pieces(std::string& text) const {
  text.resize(size_hint_);
  std::vector<PieceRead> pieces(chunk_count(size_hint_, kReadPieceBytes));
  const auto piece_bytes = [&](size_t k) {
    return std::min(kReadPieceBytes, size_hint_ - k * kReadPieceBytes);
  };
  for_each_chunk(pieces.size(), [&](size_t k) {
    const size_t offset = k * kReadPieceBytes;
    pieces[k] = read_piece(fd_, &text[offset], offset, piece_bytes(k));
  });
  // In file order, as one reader would meet them: an error, or the end of a file that shrank.
  for (size_t k = 0; k < pieces.size(); k++) {
    const size_t offset = k * kReadPieceBytes;
    if (pieces[k].error != 0) fatal_read_failed(offset + pieces[k].got, pieces[k].error);
    if (pieces[k].got < piece_bytes(k)) {
      text.resize(offset + pieces[k].got);
      break;
    }
  }
  // The rest (a file that grew, or nothing: the end) follows one read after another.
  if (::lseek(fd_, static_cast<off_t>(text.size()), SEEK_SET) < 0)
    fatal_read_failed(text.size(), errno);
}

void InputFile::append_rest(std::string& text) const {
  // A regular file is read into one allocation; a device or a pipe grows the text as it comes.
  text.reserve(size_hint_ + kReadChunkBytes);
  if (text.empty() && size_hint_ >= kParallelReadBytes) read_pieces(text);
  for (;;) {
    const size_t used = text.size();
    text.resize(used + kReadChunkBytes);
    const ssize_t n = retrying([&] { return ::read(fd_, &text[used], kReadChunkBytes); });
    if (n < 0) fatal_read_failed(used, errno);
    text.resize(used + static_cast<size_t>(n));
    if (n == 0) return;
  }
}

template <class Step>
auto InputFile::within_memory(std::string& text, Step step) const -> decltype(step()) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  const size_t bytes = text.size();
  std::string().swap(text);  // the message needs memory too
  fatal_out_of_memory(bytes);
}

std::string InputFile::read_text() {
  std::string text;
  within_memory(text, [&] { append_rest(text); });
  close_file();
  return text;
}

std::vector<std::string_view> InputFile::read_line_views(std::string& text) {
  text = read_text();
  return within_memory(text, [&] { return line_views(text); });
}

namespace {

// Texts from this size on are split into lines in chunks of kLineChunkBytes on several threads;
// the bounds depend on the size alone.
const size_t kParallelLineBytes = size_t{2} << 20;
const size_t kLineChunkBytes = size_t{1} << 20;

// Line feeds in text[first, last).
size_t count_line_feeds(const char* text, size_t first, size_t last) {
  size_t count = 0;
  const char* const end = text + last;
  for (const char* p = text + first; p < end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (p == nullptr) break;
    count++;
  }
  return count;
}

// Views of the count lines whose line feed lies in text[first, last), or, the last of them, that
// end the text without one.
void put_line_views(const std::string& text, size_t first, size_t last, size_t count,
                    std::string_view* lines) {
  // A chunk inside a long line looks back for nothing: each byte is looked back at at most once.
  if (count == 0) return;
  const char* const begin = text.data();
  // Such a line begins after the last line feed before first, or at the start of the text.
  size_t start = first;
  while (start > 0 && begin[start - 1] != '\n') start--;
  for (size_t i = first; i < last; i++) {
    const void* feed = std::memchr(begin + i, '\n', last - i);
    if (feed == nullptr) break;
    i = static_cast<size_t>(static_cast<const char*>(feed) - begin);
    *lines++ = std::string_view(begin + start, i - start);
    start = i + 1;
  }
  if (last == text.size() && start < last) *lines = std::string_view(begin + start, last - start);
}

}  // namespace

std::vector<std::string_view> line_views(const std::string& text) {
  const size_t n = text.size();
  const size_t chunk = chunk_size_for(n, kParallelLineBytes, kLineChunkBytes);
  const size_t nchunks = chunk_count(n, chunk);
  // Lines of chunk c: those whose line feed lies in it; they begin at line first_line[c].
  std::vector<size_t> first_line(nchunks + 1, 0);
  for_each_chunk(nchunks, [&](size_t c) {
    first_line[c + 1] = count_line_feeds(text.data(), c * chunk, std::min(n, (c + 1) * chunk));
  });
  for (size_t c = 0; c < nchunks; c++) first_line[c + 1] += first_line[c];
  const bool unended = n > 0 && text.back() != '\n';
  std::vector<std::string_view> lines(first_line[nchunks] + (unended ? 1 : 0));
  for_each_chunk(nchunks, [&](size_t c) {
    const size_t count = (c + 1 == nchunks ? lines.size() : first_line[c + 1]) - first_line[c];
    put_line_views(text, c * chunk, std::min(n, (c + 1) * chunk), count,
                   lines.data() + first_line[c]);
  });
  return lines;
}

TextStream::Buffer::Buffer(const std::string& text) {
  // The get area is only read from: nothing is ever put back into it.
  char* begin = const_cast<char*>(text.data());
  setg(begin, begin, begin + text.size());
}

TextStream::TextStream(const std::string& text) : std::istream(nullptr), buffer_(text) {
  rdbuf(&buffer_);
}

void print_cell_lines(const double* cell) {
  for (int i = 0; i < 6; i++) std::printf("  Cell lattice %s = %g\n", kCellLineNames[i], cell[i]);
}

void print_reading_file(const char* path) {
  if (!bverbose_local) return;
  std::printf("Reading file \"%s\"... \n", path);
  std::fflush(stdout);
}

}  // namespace durezuzir
