// File-system and date helpers.
#ifndef CVUTIL_FILE_SYSTEM_H
#define CVUTIL_FILE_SYSTEM_H

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace durezuzir {

// Bytes a caller buffer of get_now_date_time must hold (24 characters and the NUL).
constexpr size_t kDateTimeBufferSize = 25;

}  // namespace durezuzir

// Creates the directory with mode 0750 when the path's status cannot be read; otherwise, and on
// failure, does nothing and reports nothing. Parents are not created.
void create_directory(const char* path);

// 1 when the path (links followed) has the S_IFDIR mode bit, 0 when not or when it is missing
// (ENOENT, ENOTDIR), -1 on any other failure to read its status.
int dir_exists(const char* path);

// True when the path's status can be read (any kind of file, links followed).
bool fileExist(const char* path);

// 1 when the path opens for reading (directories do), else 0; 0 for a null path.
int file_exists(const char* path);

// Renames a readable file to the same path with "#" appended; 0 when done or when the file does not
// open for reading, non-zero when the rename failed.
int backup_file(const char* path);

// Number of line-feed and carriage-return bytes in the file (CR LF counts twice). Fatal (status
// 255, no error header) when the file cannot be opened.
int count_lines(const char* path);

// Replaces s with the working directory, backslashes turned into slashes. On failure prints a
// warning and leaves s empty.
void get_workdir(std::string& s);

// Paths matching the shell pattern (wildcards, brackets, leading tilde), in sorted order; empty when
// nothing matches.
std::vector<std::string> globFileVector(const std::string& pattern);

// Current local month (1-12), day of the month and four-digit year.
void get_date(int* month, int* day, int* year);

namespace durezuzir {

// Writes the date-time text of t, e.g. "Mon Jan 6 09:05:03 2020", into buf of size bytes (cut to
// fit, always NUL-terminated when size > 0).
void format_date_time(const struct tm& t, char* buf, size_t size);

}  // namespace durezuzir

// The date-time text of the current local time into buf, which holds kDateTimeBufferSize bytes.
void get_now_date_time(char* buf);

// The same text in a static buffer that each call overwrites.
char* get_now_date_time();

#endif
