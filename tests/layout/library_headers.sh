#!/usr/bin/env bash
# Fails when a platform library's header is included outside src/platform/: every one of
# them stays behind the platform seam, so that another backend can replace it. The
# uninstaller shares no code with the toy and has its own seam, its *_sdl.cpp files.
# Above the platform no file names a system either: no POSIX or Windows header and no
# platform macro, so the same upper floors build for every backend.
# Usage: library_headers.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL[^/]*\.h|SDL2/|GL/|GLES[^/]*/|epoxy/|AL/|X11/|ft2build\.h|freetype/|fontconfig/|sndfile\.h|png\.h|zstd\.h|dbus/|wayland-[a-z-]*\.h|xkbcommon/|EGL/)'
found=$(cd "$root" && grep -rnE "$pattern" src --include='*.h' --include='*.cpp' |
  grep -v '^src/platform/' | grep -vE '^src/uninstall/[^/]*_sdl\.cpp:' || true)
if [ -n "$found" ]; then
  echo "platform library headers included outside src/platform/:"
  echo "$found"
  exit 1
fi
# The uninstaller's shared files are the same on every platform: no system header of POSIX
# or Windows and no platform macro outside its seam files (*_sdl, *_posix, *_win32).
system='^[[:space:]]*#[[:space:]]*(include[[:space:]]*[<"](windows\.h|[a-z]*\.h>|sys/|unistd\.h|fcntl\.h|dirent\.h|signal\.h|pthread\.h)|if.*(_WIN32|__linux__|__unix__|__APPLE__))'
found=$(cd "$root" && grep -rnE "$system" src/uninstall --include='*.h' --include='*.cpp' |
  grep -vE '^src/uninstall/[^/]*_(sdl|posix|win32)\.cpp:' || true)
if [ -n "$found" ]; then
  echo "system headers or platform macros in the uninstaller's shared files:"
  echo "$found"
  exit 1
fi
toy_system='^[[:space:]]*#[[:space:]]*(include[[:space:]]*[<"](windows\.h|winsock2?\.h|shlobj\.h|sys/|unistd\.h|fcntl\.h|dirent\.h|signal\.h|pthread\.h|poll\.h|spawn\.h|alsa/)|(if|elif|ifdef|ifndef).*(_WIN32|_WIN64|__linux__|__unix__|__APPLE__|_MSC_VER|__MINGW))'
found=$(cd "$root" && grep -rnE "$toy_system" src --include='*.h' --include='*.cpp' |
  grep -vE '^src/(platform|uninstall)/' || true)
if [ -n "$found" ]; then
  echo "system headers or platform macros above src/platform/:"
  echo "$found"
  exit 1
fi
