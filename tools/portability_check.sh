#!/usr/bin/env bash
# Compiles every source of src/ (syntax only) as standard C++17 with each compiler found (g++,
# clang++, and clang++ with libc++ when installed): once as it is, with -pedantic, and once with
# tools/portability/strict_system.h, which hides all that is neither C++17 nor POSIX (glibc's and
# Linux's extensions, GCC's built-ins), so that only guarded uses with a plain fallback compile.
# Any diagnostic fails. Called by tools/static_analysis.sh.
#   JOBS  parallel compilations (default: nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
includes=()
for d in src src/structure; do includes+=("-I$d"); done

compilers=()
command -v g++ >/dev/null && compilers+=("g++")
command -v clang++ >/dev/null && compilers+=("clang++")
if command -v clang++ >/dev/null &&
   echo '#include <string>' | clang++ -stdlib=libc++ -std=c++17 -x c++ -fsyntax-only - 2>/dev/null; then
  compilers+=("clang++ -stdlib=libc++")
fi

status=0
for cxx in "${compilers[@]}"; do
  for mode in plain strict; do
    extra=()
    [ "$mode" = strict ] && extra=(-include tools/portability/strict_system.h)
    echo "portability: $cxx, $mode"
    # shellcheck disable=SC2086 # the compiler may carry its own option
    if ! find src -name '*.cpp' -print0 | sort -z |
         xargs -0 -P "$jobs" -I{} sh -c '
           out=$('"$cxx"' -std=c++17 -pedantic -Wall -Wextra "$@" -fsyntax-only "{}" 2>&1)
           [ -z "$out" ] || { echo "$out" | head -20; exit 1; }' sh "${extra[@]}" "${includes[@]}"; then
      status=1
    fi
  done
done
[ "$status" = 0 ] && echo "portability: clean"
exit $status
