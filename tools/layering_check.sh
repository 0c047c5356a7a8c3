#!/usr/bin/env bash
# The folders' layering as the note at the top of each folder's main header states it: every
# quoted include of a folder's files names a folder it may use. Any other include fails. Called by
# tools/static_analysis.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# Folder, then the include prefixes its files may use; "shared" is a header at the top of
# src/structure (fileio.h, element_tables.h, ...).
rules=(
  "src/util:util/"
  "src/structure/read:util/ shared read/"
  "src/structure/crystal:util/ shared crystal/"
  "src/structure/molecules:util/ shared crystal/ molecules/"
  "src/structure/write:util/ shared write/"
  "src/structure/runs:util/ shared read/ crystal/ molecules/ write/ runs/"
  "src/programs:util/ fileio.h programs/"
)

status=0
for rule in "${rules[@]}"; do
  folder=${rule%%:*}
  allowed=${rule#*:}
  while IFS=: read -r file line text; do
    name=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$text")
    ok=0
    for prefix in $allowed; do
      if [ "$prefix" = shared ]; then
        [[ "$name" != */* && -f src/structure/$name ]] && ok=1
      elif [[ "$name" == "$prefix"* ]]; then
        ok=1
      fi
    done
    if [ "$ok" = 0 ]; then
      echo "layering: $file:$line includes \"$name\", outside what $folder may use ($allowed)"
      status=1
    fi
  done < <(grep -Hn '^#include "' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done
[ "$status" = 0 ] && echo "layering: clean"
exit $status
