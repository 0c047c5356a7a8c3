#include "util/file_system.h"

#include <errno.h>
#include <glob.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "util/fatal.h"
#include "util/text_format.h"

using namespace durezuzir;

namespace {

// Mode of a directory made by create_directory (the umask still applies).
const mode_t kNewDirectoryMode = 0750;
// Bytes read from a file per step while counting lines.
const size_t kCountChunk = 1023;
// Working-directory buffer; a longer path counts as a failure.
const size_t kWorkdirBufferSize = 4096;
// Size of the static date-time text.
const size_t kStaticDateTimeSize = 128;
// struct tm counts years from 1900.
const int kTmYearBase = 1900;

const char* const kDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Stands for a weekday or month field outside its table.
const char* const kUnknownName = "???";


char outstr[kStaticDateTimeSize];

const char* table_name(const char* const* table, int count, int index) {
  return (index >= 0 && index < count) ? table[index] : kUnknownName;
}

// Current local time; false when the calendar time cannot be converted.
bool now_local(struct tm* out) {
  const time_t now = time(nullptr);
  const struct tm* t = localtime(&now);
  if (t == nullptr) return false;
  *out = *t;
  return true;
}

void now_date_time_into(char* buf, size_t size) {
  struct tm t;
  if (now_local(&t)) {
    format_date_time(t, buf, size);
  } else if (size > 0) {
    buf[0] = '\0';
  }
}

}  // namespace

void create_directory(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) mkdir(path, kNewDirectoryMode);
}

int dir_exists(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return (errno == ENOENT || errno == ENOTDIR) ? 0 : -1;
  // One bit of the mode, as asked: block devices and sockets carry it too.
  return (st.st_mode & S_IFDIR) != 0 ? 1 : 0;
}

bool fileExist(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

int file_exists(const char* path) {
  if (path == nullptr) return 0;
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return 0;
  std::fclose(f);
  return 1;
}

int backup_file(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return 0;
  std::fclose(f);
  const std::string target = std::string(path) + "#";
  return std::rename(path, target.c_str());
}

int count_lines(const char* path) {
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) {
    durezuzir::fatal_error(place::kCountLinesOpen,
                           strprintf("ERROR: Failed to open input file %s\n", path));
  }
  char chunk[kCountChunk];
  long long lines = 0;  // wider than the result, so a huge file cannot overflow the count
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    for (size_t i = 0; i < got; ++i) {
      if (chunk[i] == '\n' || chunk[i] == '\r') ++lines;
    }
  }
  std::fclose(f);
  return lines > INT_MAX ? INT_MAX : static_cast<int>(lines);
}

void get_workdir(std::string& s) {
  char buf[kWorkdirBufferSize];
  if (getcwd(buf, sizeof buf) == nullptr) {
    std::fputs("WARNING: getcwd failed!\n", stdout);
    std::fflush(stdout);
    s.clear();
    return;
  }
  for (char* p = buf; *p != '\0'; ++p) {
    if (*p == '\\') *p = '/';
  }
  s = buf;
}

std::vector<std::string> globFileVector(const std::string& pattern) {
  glob_t matches;
  std::memset(&matches, 0, sizeof matches);
  std::vector<std::string> paths;
  if (glob(pattern.c_str(), GLOB_TILDE, nullptr, &matches) == 0) {
    for (size_t i = 0; i < matches.gl_pathc; ++i) paths.emplace_back(matches.gl_pathv[i]);
  }
  globfree(&matches);
  return paths;
}

void get_date(int* month, int* day, int* year) {
  struct tm t;
  if (!now_local(&t)) return;
  *month = t.tm_mon + 1;
  *day = t.tm_mday;
  *year = t.tm_year + kTmYearBase;
}

void durezuzir::format_date_time(const struct tm& t, char* buf, size_t size) {
  if (buf == nullptr || size == 0) return;
  const int year = t.tm_year > INT_MAX - kTmYearBase ? INT_MAX : t.tm_year + kTmYearBase;
  // Day name, month name, day, hh:mm:ss, year; a text longer than the buffer is cut to fit.
  const int written = std::snprintf(buf, size, "%s %s %d %02d:%02d:%02d %4d",
                                    table_name(kDayNames, 7, t.tm_wday),
                                    table_name(kMonthNames, 12, t.tm_mon), t.tm_mday, t.tm_hour,
                                    t.tm_min, t.tm_sec, year);
  if (written < 0) buf[0] = '\0';
}

void get_now_date_time(char* buf) { now_date_time_into(buf, kDateTimeBufferSize); }

char* get_now_date_time() {
  now_date_time_into(outstr, sizeof outstr);
  return outstr;
}
