#include "read_text.h"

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

#include "fatal.h"
#include "input_checks.h"
#include "text_format.h"
#include "verbose_switch.h"

namespace {

// Bytes asked of one read call.
const size_t kReadChunkBytes = size_t{1} << 16;

// One read call, repeated while a signal interrupts it.
ssize_t read_retrying(int fd, char* buffer, size_t count) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  return n;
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

void InputFile::append_rest(std::string& text) const {
  // A regular file is read into one allocation; a device or a pipe grows the text as it comes.
  text.reserve(size_hint_ + kReadChunkBytes);
  for (;;) {
    const size_t used = text.size();
    text.resize(used + kReadChunkBytes);
    const ssize_t n = read_retrying(fd_, &text[used], kReadChunkBytes);
    if (n < 0) {
      const int error = errno;
      fatal_error(place::kReadFailed, "",
                  strprintf("Failed to read input file \"%s\" after %zu bytes: %s\n", path_.c_str(),
                            used, std::strerror(error)));
    }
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

// One entry per line feed and one for a last line without: bounded by the size of the text.
size_t count_lines(const std::string& text) {
  size_t count = 0;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p < end; ++p) {
    p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (p == nullptr) return count + 1;
    count++;
  }
  return count;
}

}  // namespace

std::vector<std::string_view> line_views(const std::string& text) {
  std::vector<std::string_view> lines;
  lines.reserve(count_lines(text));
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.data() + start, end - start);
    start = end + 1;
  }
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
