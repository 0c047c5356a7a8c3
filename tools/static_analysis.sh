#!/usr/bin/env bash
# clang-tidy (checks in .clang-tidy) and cppcheck over the libraries, the programs and the fuzz
# targets, then tools/layering_check.sh and tools/portability_check.sh; any finding fails. Called by `make lint` and by .ci/run.
#   LINT_DIR  build folder for the compilation database (default: build-lint)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${LINT_DIR:-build-lint}
jobs=$(nproc)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
run_tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)

cmake -S . -B "$dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCV_BUILD_TESTS=OFF >/dev/null

status=0
echo "clang-tidy: src/"
if ! "$run_tidy" -clang-tidy-binary "$tidy" -p "$dir" -j "$jobs" -quiet 'src/' \
     >"$dir/clang-tidy.log" 2>&1; then
  sed 's/\x1b\[[0-9;]*m//g' "$dir/clang-tidy.log" | grep -E -A3 '(error|warning):' | head -100 || true
  status=1
fi
echo "clang-tidy: fuzz/"
: >"$dir/clang-tidy-fuzz.log"
for f in fuzz/*.cpp; do
  if ! "$tidy" -quiet "$f" -- -std=c++17 -Isrc -Isrc/structure >>"$dir/clang-tidy-fuzz.log" 2>&1; then
    status=1
  fi
done
if [ "$status" != 0 ] && [ -s "$dir/clang-tidy-fuzz.log" ]; then
  grep -E -A3 '(error|warning):' "$dir/clang-tidy-fuzz.log" | head -60 || true
fi

# Excluded, as in .clang-tidy: passedByValue and constParameter (the documented signatures),
# useStlAlgorithm (a style preference).
echo "cppcheck: src/ fuzz/"
if ! cppcheck -q --std=c++17 --language=c++ --enable=warning,performance,portability,style \
     --inline-suppr --error-exitcode=1 -j "$jobs" -I src -I src/structure \
     --suppress=missingIncludeSystem --suppress=passedByValue --suppress=constParameter \
     --suppress=useStlAlgorithm src fuzz; then
  status=1
fi

# Each folder includes only the folders its note allows.
if ! tools/layering_check.sh; then
  status=1
fi

# Standard C++17 and POSIX: every use of an extension is guarded, with a fallback.
if ! JOBS="$jobs" tools/portability_check.sh; then
  status=1
fi

[ "$status" = 0 ] && echo "static analysis: clean"
exit $status
