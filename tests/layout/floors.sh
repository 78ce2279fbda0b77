#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder on its own floor or above, when
# a folder's tests link a library of a floor above it, or when the README's layout table
# and the folders of src/ disagree. The floors are written
# once, in that table: a number per folder, or "alone" for a folder that includes only itself.
# Usage: floors.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
declare -A floor
while IFS='|' read -r _ folder level _; do
  folder=$(echo "$folder" | tr -d ' `')
  level=$(echo "$level" | tr -d ' ')
  floor[${folder#src/}]=$level
done < <(grep -E '^\| `src/[a-z_]+` \|' "$root/README.md")

status=0
for dir in "$root"/src/*/; do
  name=$(basename "$dir")
  if [ -z "${floor[$name]:-}" ]; then
    echo "src/$name has no floor in the README's layout table"
    status=1
  fi
done
for name in "${!floor[@]}"; do
  if [ ! -d "$root/src/$name" ]; then
    echo "the README's layout table lists src/$name, which does not exist"
    status=1
  fi
done

while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  from=$(echo "$file" | cut -d/ -f2)
  to=$(echo "$rest" | sed -E 's/.*#[[:space:]]*include[[:space:]]*"([a-z_]+)\/.*/\1/')
  [ "$from" = "$to" ] && continue
  a=${floor[$from]:-} b=${floor[$to]:-}
  if ! [[ "$a" =~ ^[0-9]+$ && "$b" =~ ^[0-9]+$ ]] || [ "$b" -ge "$a" ]; then
    echo "$file (floor ${a:-none}) includes $to (floor ${b:-none}): $(echo "$rest" | cut -d: -f2-)"
    status=1
  fi
done < <(cd "$root" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' src --include='*.h' --include='*.cpp')
# A folder's tests and benchmarks link its own library and those of lower floors only, so
# that they test the folder alone. (The programs the end-to-end scripts start may be the
# whole toy.)
for dir in "$root"/tests/*/; do
  from=$(basename "$dir")
  a=${floor[$from]:-}
  [ -n "$a" ] || continue
  while IFS=: read -r file to; do
    to=${to#zephra_}
    b=${floor[$to]:-}
    [ -n "$b" ] && [ "$to" != "$from" ] || continue
    if ! [[ "$a" =~ ^[0-9]+$ && "$b" =~ ^[0-9]+$ ]] || [ "$b" -gt "$a" ]; then
      echo "${file#"$root"/} (floor $a) links zephra_$to (floor $b)"
      status=1
    fi
  done < <(for file in "$dir"CMakeLists.txt "$dir"*.cmake; do
             [ -f "$file" ] || continue
             perl -0777 -ne 'while (/zephra_(?:test|benchmark)\(([^)]*)\)/g) { print "$ARGV:$_\n" for $1 =~ /\b(zephra_[a-z]+)/g }' "$file"
           done | sort -u)
done
exit $status
