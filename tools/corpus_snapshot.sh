#!/usr/bin/env bash
# Runs the four programs on every corpus file and keeps what each run printed and wrote, so that
# two builds can be compared with diff -r. The CIF creation date is masked.
# Usage: tools/corpus_snapshot.sh BIN_DIR CORPUS_DIR OUT_DIR
set -u
bin=$(cd "$1" && pwd)
corpus=$(cd "$2" && pwd)
out=$3
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

run() {  # run <program> <input> <args...>
  local prog=$1 input=$2
  shift 2
  local dir="$out/$prog/$(basename "$input")"
  mkdir -p "$dir"
  (cd "$dir" && "$bin/$prog" "$input" "$@" >stdout 2>stderr; echo $? >status)
  sed -i -E 's/^(_audit_creation_date +).*/\1DATE/' "$dir"/*.cif 2>/dev/null
  return 0
}

for f in "$corpus"/cif/*.cif; do
  run xyzsplit "$f" out
  run molsplit "$f" out
  run symexpand "$f" out.cif
done
for f in "$corpus"/pdb/*.pdb; do
  run pdbcryst "$f" out.cif
done
