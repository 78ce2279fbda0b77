#!/usr/bin/env bash
# Fails when a source folder includes a header of a folder on its own floor or above, or
# when the README's layout table and the folders of src/ disagree. The floors are written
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
exit $status
