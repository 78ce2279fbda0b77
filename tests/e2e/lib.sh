# Helpers for the end-to-end tests: each test runs the staged programs on its own Xvfb.
set -euo pipefail
. "$ZEPHRA_SOURCE_DIR/scripts/xvfb-lib.sh"

fail() {
  echo "FAIL: $*" >&2
  xdpyinfo >/dev/null 2>&1 || echo "(the test's X server on ${DISPLAY:-no display} takes no connections)" >&2
  if [ -s "${SCRATCH:-}/stderr" ]; then
    echo "the toy's standard error:" >&2
    grep -v '^ALSA lib\|^AL lib' "$SCRATCH/stderr" | tail -n 20 >&2
  fi
  exit 1
}

# A scratch folder, removed at exit together with the test's Xvfb.
make_scratch() {
  SCRATCH=$(mktemp -d /tmp/zephra-e2e.XXXXXX)
  trap 'stop_private_xvfb; rm -rf "$SCRATCH"' EXIT
}

# A copy of the staged program folder in the scratch folder, as an installed toy is laid
# out: the toy reads and writes its files in its working folder. Sets PROGRAM_FOLDER.
make_program_folder() {
  PROGRAM_FOLDER=$SCRATCH/program
  mkdir -p "$PROGRAM_FOLDER"
  cp -r "$ZEPHRA_STAGE_DIR/." "$PROGRAM_FOLDER/"
}

# prepare_toy: a scratch folder with a program folder in it, and the test's own Xvfb.
prepare_toy() {
  make_scratch
  make_program_folder
  start_private_xvfb 1024x768x24
}

# start_toy: runs the toy from the program folder in the background, its standard output
# kept in $SCRATCH/stdout and its standard error for the failure report. Sets TOY to its
# process id.
start_toy() {
  cd "$PROGRAM_FOLDER"
  ./zephra >>"$SCRATCH/stdout" 2>>"$SCRATCH/stderr" &
  TOY=$!
}

# use_wave_capture: the toys started from now on play into CAPTURE, a wave file, through
# OpenAL's wave writer.
use_wave_capture() {
  CAPTURE=$SCRATCH/out.wav
  printf '[general]\ndrivers=wave\n[wave]\nfile=%s\n' "$CAPTURE" >"$SCRATCH/alsoft.conf"
  export ALSOFT_CONF=$SCRATCH/alsoft.conf
}

# wait_for_window TITLE [SECONDS]: prints the X window id of the first window so named.
wait_for_window() {
  local title=$1 seconds=${2:-20} id
  for _ in $(seq $((seconds * 10))); do
    id=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\":" 'index($0, t) { print $1; exit }')
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# window_field ID FIELD: a line of xwininfo, e.g. "Width", "Map State".
window_field() {
  xwininfo -id "$1" | awk -F: -v f="  $2" '$1 == f { gsub(/^ +/, "", $2); print $2 }'
}

# The car popup, whose id the script keeps in $car: its upper-left corner "X Y", its patch of
# the screen as a picture, and how many pixels two such pictures differ in.
corner() { echo "$(window_field "$car" 'Absolute upper-left X') $(window_field "$car" 'Absolute upper-left Y')"; }
shot() {
  local x y
  read -r x y <<<"$(corner)"
  import -window root -crop "384x384+$x+$y" +repage "$SCRATCH/$1.png"
}
differing_pixels() { compare -metric AE "$SCRATCH/$1.png" "$SCRATCH/$2.png" null: 2>&1 || true; }
# Waits for the first frame to move the car popup from its start-up corner, then for the
# fade-in and the glide to settle.
wait_for_car_placed() {
  for _ in $(seq 100); do [ "$(corner)" != "-192 -192" ] && break; sleep 0.1; done
  sleep 1.5
}

numlock_state() {
  xset q | sed -n 's/.*Num Lock: *\([a-z]*\).*/\1/p'
}

# wait_for_numlock STATE: true once Num Lock is on or off, within ten seconds.
wait_for_numlock() {
  for _ in $(seq 100); do
    [ "$(numlock_state)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# wait_for_exit PID SECONDS: true when the process ended in time; EXIT_CODE holds its code.
wait_for_exit() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      set +e
      wait "$pid"
      EXIT_CODE=$?
      set -e
      return 0
    fi
    sleep 0.1
  done
  return 1
}

now() { date +%s.%N; }

# capture_start STARTED ENDED WAV: seconds from STARTED to the first sample of OpenAL's wave
# capture. The writer runs in real time from the opening of the sound device to the toy's
# end, so the capture's length tells when it began.
capture_start() {
  echo "$2 - $1 - $(soxi -D "$3" 2>/dev/null)" | bc -l
}

# rms WAV FROM TO: the level of the capture between two of its times in seconds.
rms() {
  sox "$1" -n trim "$2" "=$3" stat 2>&1 | awk '/RMS +amplitude/ { print $3 }'
}

# solid_point IMAGE X Y: a point near (X, Y) of a screenshot where a popup shows something
# solid rather than the black desktop: clicks on see-through parts go to the desktop.
solid_point() {
  local dx dy
  for dy in 0 -6 6 -12 12 -18 18; do
    for dx in 0 -8 8 -16 16 -24 24; do
      if [ "$(convert "$1" -crop "5x5+$(($2 + dx - 2))+$(($3 + dy - 2))" +repage \
            -format '%[fx:minima.intensity > 0.02]' info:)" = 1 ]; then
        echo "$(($2 + dx)) $(($3 + dy))"
        return 0
      fi
    done
  done
  return 1
}

# start_private_xorg: a private Xorg on the dummy driver, which, unlike Xvfb, honours
# RandR's monitors (xrandr --setmonitor, --delmonitor, --fb) while clients run. It needs
# root; without it the test is skipped (exit 77). Sets DISPLAY, and XVFB_PID so that the
# scratch folder's exit trap ends it too.
start_private_xorg() {
  if [ "$(id -u)" -ne 0 ] || ! command -v Xorg >/dev/null; then
    echo "SKIP: a private Xorg on the dummy driver needs root and xserver-xorg-video-dummy" >&2
    exit 77
  fi
  local fifo display
  fifo=$(mktemp -u /tmp/zephra-xorg.XXXXXX)
  mkfifo "$fifo"
  Xorg -displayfd 3 -config "$ZEPHRA_SOURCE_DIR/tests/e2e/xorg-dummy.conf" -noreset -nolisten tcp \
    -logfile "$SCRATCH/xorg.log" 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -t 30 display <"$fifo" || true
  rm -f "$fifo"
  [ -n "${display:-}" ] || fail "Xorg did not start (see $SCRATCH/xorg.log)"
  export DISPLAY=":$display"
  for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "Xorg on $DISPLAY takes no connections"
}

# two_monitors: a 1920 × 1080 monitor on the left, the primary, and a 1280 × 1024 one on
# its right, their tops level: an L-shaped desktop whose corner below the right monitor
# no monitor shows. The one output spans both, as the server keeps the pointer on outputs.
two_monitors() {
  xrandr --newmode 3200x1080 288.00 3200 3408 3744 4288 1080 1083 1093 1120 -hsync +vsync
  xrandr --addmode DUMMY0 3200x1080
  xrandr --fb 3200x1080 --output DUMMY0 --mode 3200x1080 --primary
  xrandr --setmonitor LEFT 1920/510x1080/290+0+0 DUMMY0
  xrandr --setmonitor RIGHT 1280/340x1024/270+1920+0 none
}

# prepare_toy_on_monitors: as prepare_toy, on a private Xorg with two_monitors.
prepare_toy_on_monitors() {
  make_scratch
  make_program_folder
  start_private_xorg
  two_monitors >/dev/null 2>&1 || fail "xrandr could not lay out the two monitors"
}
