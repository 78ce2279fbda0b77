#!/usr/bin/env bash
# Fails when a platform library's header is included outside src/platform/: every one of
# them stays behind the platform seam, so that another backend can replace it. The
# uninstaller shares no code with the toy and has its own seam, its *_sdl.cpp files.
# Usage: library_headers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL[^/]*\.h|SDL2/|GL/|GLES[^/]*/|epoxy/|AL/|X11/|ft2build\.h|freetype/|fontconfig/|sndfile\.h|png\.h|zstd\.h|dbus/)'
found=$(cd "$root" && grep -rnE "$pattern" src --include='*.h' --include='*.cpp' |
  grep -v '^src/platform/' | grep -vE '^src/uninstall/[^/]*_sdl\.cpp:' || true)
if [ -n "$found" ]; then
  echo "platform library headers included outside src/platform/:"
  echo "$found"
  exit 1
fi
