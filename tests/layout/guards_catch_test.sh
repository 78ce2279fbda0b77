#!/usr/bin/env bash
# The two guards on a small tree of their own: they pass it as laid out and fail on each
# kind of fault they exist for.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/platform" "$tree/src/models" "$tree/src/app" "$tree/src/uninstall"
cat > "$tree/README.md" <<'TABLE'
| folder | floor | holds |
|---|---|---|
| `src/app` | 7 | the shell |
| `src/platform` | 0 | the seam |
| `src/models` | 3 | models |
| `src/uninstall` | alone | the uninstaller |
TABLE
echo '#include <SDL.h>' > "$tree/src/platform/window_sdl.cpp"
echo '#include <SDL.h>' > "$tree/src/uninstall/ui_sdl.cpp"
printf '#include "platform/window.h"\n#include "models/mesh.h"\n' > "$tree/src/models/model.cpp"
echo '#include "models/model.h"' > "$tree/src/app/app.cpp"

expect() {  # expect pass|fail GUARD WHAT
  local result=pass
  bash "$here/$2" "$tree" >/dev/null || result=fail
  if [ "$result" != "$1" ]; then
    echo "$2 should $1 $3"
    exit 1
  fi
}
expect pass library_headers.sh "on the tree as laid out"
expect pass floors.sh "on the tree as laid out"

echo '#include <X11/Xlib.h>' > "$tree/src/models/x.cpp"
expect fail library_headers.sh "an X11 header in models"
rm "$tree/src/models/x.cpp"
echo '#include <SDL.h>' > "$tree/src/uninstall/places.cpp"
expect fail library_headers.sh "SDL outside the uninstaller's seam"
rm "$tree/src/uninstall/places.cpp"
echo '#include <windows.h>' > "$tree/src/uninstall/steps_win32.cpp"
expect pass library_headers.sh "with windows.h in the uninstaller's Windows seam"
for line in '#include <windows.h>' '#include <unistd.h>' '#ifdef _WIN32'; do
  echo "$line" > "$tree/src/uninstall/sequence.cpp"
  expect fail library_headers.sh "$line in the uninstaller's shared files"
done
rm "$tree/src/uninstall/sequence.cpp"
for line in '#include <windows.h>' '#include <unistd.h>' '#include <sys/stat.h>' '#if defined(__linux__)' '#ifdef _WIN32'; do
  echo "$line" > "$tree/src/app/system.cpp"
  expect fail library_headers.sh "$line above the platform"
done
rm "$tree/src/app/system.cpp"
mkdir -p "$tree/src/platform/win32"
echo '#include <windows.h>' > "$tree/src/platform/win32/window_win32.cpp"
expect pass library_headers.sh "with windows.h in the platform's Windows backend"

echo '#include "app/shell.h"' > "$tree/src/models/up.cpp"
expect fail floors.sh "models including app"
rm "$tree/src/models/up.cpp"
echo '#include "platform/window.h"' > "$tree/src/uninstall/seam.cpp"
expect fail floors.sh "the uninstaller including platform"
rm "$tree/src/uninstall/seam.cpp"
mkdir -p "$tree/tests/models"
printf 'zephra_test(model_test SOURCES model_test.cpp\n  LIBS zephra_models zephra_platform)\n' > "$tree/tests/models/CMakeLists.txt"
expect pass floors.sh "on model tests that link models and below"
printf 'zephra_test(pose_test SOURCES pose_test.cpp\n  LIBS zephra_models zephra_app)\n' > "$tree/tests/models/pose.cmake"
expect fail floors.sh "a model test linking the app"
rm -r "$tree/tests"
mkdir "$tree/src/sound"
expect fail floors.sh "a folder missing from the table"
rmdir "$tree/src/sound"
rm -r "$tree/src/app"
expect fail floors.sh "a table row for a folder that does not exist"
