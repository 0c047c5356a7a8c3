// Force-included by tools/portability_check.sh before each source: the C++17 library and the
// POSIX headers are read first, with the extensions that the library itself needs, then all that
// is neither standard C++17 nor POSIX is hidden: glibc's and Linux's declarations and macros and
// GCC's built-ins. A source that uses one without a guard then fails to compile, as it would on a
// system or with a compiler that lacks it.
#ifndef TOOLS_PORTABILITY_STRICT_SYSTEM_H
#define TOOLS_PORTABILITY_STRICT_SYSTEM_H

// Every header of the C++17 library (later includes of them are then empty).
#include <algorithm>
#include <any>
#include <array>
#include <atomic>
#include <bitset>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cfenv>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <clocale>
#include <cmath>
#include <complex>
#include <condition_variable>
#include <csetjmp>
#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <deque>
#include <exception>
#include <forward_list>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <iomanip>
#include <ios>
#include <iosfwd>
#include <iostream>
#include <istream>
#include <iterator>
#include <limits>
#include <list>
#include <locale>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <ostream>
#include <queue>
#include <random>
#include <ratio>
#include <regex>
#include <scoped_allocator>
#include <set>
#include <shared_mutex>
#include <sstream>
#include <stack>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <valarray>
#include <variant>
#include <vector>

// The POSIX headers of the sources, and malloc.h, which glibc and others have.
#include <errno.h>
#include <fcntl.h>
#include <glob.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// glibc and Linux.
#undef __GLIBC__
#undef __linux__
#undef __linux
#undef __gnu_linux__
#undef linux
#undef M_MMAP_THRESHOLD
#undef M_TRIM_THRESHOLD
#undef M_ARENA_MAX
#undef M_TOP_PAD
#undef MADV_HUGEPAGE
#undef MADV_POPULATE_WRITE
#undef CPU_COUNT
#undef CPU_ZERO
#undef CPU_SET
#pragma GCC poison mallopt sbrk madvise sched_getaffinity statfs

// GCC's extensions, which Clang shares.
#undef __GNUC__
#pragma GCC poison __attribute__ __builtin_ctzll __builtin_expect

#endif
