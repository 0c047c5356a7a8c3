#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time on seeds from tests/data, the
# examples and the shared corpus (when present). Any crash, sanitizer report, leak, input slower
# than 10 s or memory beyond 2 GB fails the run.
#   FUZZ_SECONDS  time per target (default 60)
#   FUZZ_TARGETS  targets to run (default: cif pdb xyz mol symop)
#   FUZZ_JOBS     targets run at the same time (default: number of cores)
#   FUZZ_DIR      build and work folder (default: build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-"cif pdb xyz mol symop"}
jobs=${FUZZ_JOBS:-$(nproc)}
work=${FUZZ_DIR:-build-fuzz}
corpus_root="$root/../shared/corpus"

cxx=${FUZZ_CXX:-$(command -v clang++-14 || echo clang++)}
CXX=$cxx cmake -S fuzz -B "$work" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$work" -j "$(nproc)" >/dev/null

# Largest input libFuzzer makes, per target. A crystal's work grows with operations x atoms and
# with the bonded pairs among the copies: 16 KB of duplicated rows in a small cubic cell make
# 15000 atoms with a thousand neighbours each (seconds of honest work under the sanitizers).
max_len() {
  case $1 in
    cif) echo 8192 ;;
    symop) echo 256 ;;
    *) echo 65536 ;;
  esac
}

# Seed folder of a target: hand-written seeds, test data and corpus files of its format.
seed_files() {
  local t=$1
  [ -d "fuzz/seeds/$t" ] && find "fuzz/seeds/$t" -type f
  case $t in
    cif) ls tests/data/*.cif examples/*.cif 2>/dev/null
         [ -d "$corpus_root/cif" ] && ls "$corpus_root"/cif/*.cif ;;
    pdb) ls tests/data/*.pdb examples/*.pdb 2>/dev/null
         [ -d "$corpus_root/pdb" ] && ls "$corpus_root"/pdb/*.pdb ;;
    xyz) ls tests/data/*.xyz 2>/dev/null ;;
    mol) ls tests/data/*.mol 2>/dev/null ;;
  esac
  return 0
}

# Runs one target; its exit status goes to run/<target>/status.
run_target() {
  local t=$1
  local dir="$work/run/$t"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  echo 1 >"$dir/status"
  seed_files "$t" | while read -r f; do cp "$f" "$dir/corpus/seed_$(basename "$f")"; done
  local rc=0
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$work/fuzz_$t" "$dir/corpus" -dict="fuzz/dict/$t.dict" -max_total_time="$seconds" \
      -timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$t")" -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/" >"$dir/log" 2>&1 || rc=$?
  echo "$rc" >"$dir/status"
}

# One line per target: status, executions per second, coverage and features at the end.
summary() {
  local t=$1 rc=$2
  local log="$work/run/$t/log"
  local eps cov ft
  eps=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1) || true
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2) || true
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2) || true
  printf '%-6s %-6s exec/s %-7s cov %-6s ft %s\n' "$t" "$([ "$rc" = 0 ] && echo ok || echo FAIL)" \
    "${eps:-?}" "${cov:-?}" "${ft:-?}"
}

running=0
for t in $targets; do
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait
failed=0
for t in $targets; do
  rc=$(cat "$work/run/$t/status")
  summary "$t" "$rc"
  if [ "$rc" != 0 ]; then
    failed=1
    echo "--- fuzz_$t found a problem ($work/run/$t/log, inputs in $work/run/$t/artifacts):"
    grep -E -A30 'ERROR: |runtime error|==[0-9]+==' "$work/run/$t/log" | head -60 ||
      tail -5 "$work/run/$t/log"
  fi
done
exit $failed
