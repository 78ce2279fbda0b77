# A private headless sway for the end-to-end tests, with input from our own virtual
# pointer and keyboard and pictures through grim.
#
# sway refuses root, so it and every client run as a test user; private mount, network
# and process namespaces keep its sockets, its Xwayland display and its /tmp away from
# the machine's, and end every process with the test. A test script:
#
#   . "$ZEPHRA_SOURCE_DIR/tests/wayland/sway-lib.sh"
#   sway_enter_namespaces tools -- "$@"   # re-runs the script inside, or skips (77)
#   start_sway 1024x768                   # WAYLAND_DISPLAY, SWAYSOCK, XDG_RUNTIME_DIR
#   as_user "$WAYLAND_TOOLS/zephra-wl-target" >"$SCRATCH/target" &
#   start_pointer; pointer move-abs 100 100; pointer click left
#   start_keyboard; keyboard key Escape
#   pixel_colour 100 100                  # "rrggbb"
#
# Everything started inside ends with the script: the namespaces go with it.
set -euo pipefail

SWAY_USER=zephra-wayland

if ! declare -F fail >/dev/null; then
  fail() {
    echo "FAIL: $*" >&2
    exit 1
  }
fi

# sway_enter_namespaces [program] [tools] [xwayland] -- ARGS...
# Outside the namespaces: skips the test (exit 77) without root, sway or grim (or Xwayland
# when "xwayland" is asked for), makes the test user, then runs the calling script again
# inside with ARGS and ends with its status. "program" takes the toy's program folder
# along (PROGRAM_FOLDER inside), "tools" the Wayland test tools (WAYLAND_TOOLS inside):
# the private /tmp hides the machine's, where the build may be. Inside, it only returns.
sway_enter_namespaces() {
  local take_program=0 take_tools=0 needs=(sway swaymsg grim jq unshare setpriv)
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    case $1 in
      program) take_program=1 ;;
      tools) take_tools=1 ;;
      xwayland) needs+=(Xwayland) ;;
      *) echo "sway_enter_namespaces: unknown word $1" >&2; exit 2 ;;
    esac
    shift
  done
  [ $# -gt 0 ] && shift
  if [ -n "${ZEPHRA_SWAY_INSIDE:-}" ]; then
    sway_prepare_inside
    return 0
  fi
  local missing=() command
  for command in "${needs[@]}"; do command -v "$command" >/dev/null || missing+=("$command"); done
  if [ "$(id -u)" -ne 0 ] || [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: the test needs root and ${needs[*]} (missing: ${missing[*]:-root})" >&2
    exit 77
  fi
  id "$SWAY_USER" >/dev/null 2>&1 || useradd --no-create-home --shell /usr/sbin/nologin "$SWAY_USER"
  ZEPHRA_SWAY_STAGE=$(mktemp -d /var/tmp/zephra-sway-stage.XXXXXX)
  trap 'rm -rf "$ZEPHRA_SWAY_STAGE"' EXIT
  if [ $take_program = 1 ]; then
    mkdir "$ZEPHRA_SWAY_STAGE/program"
    cp -r "$ZEPHRA_STAGE_DIR/." "$ZEPHRA_SWAY_STAGE/program/"
  fi
  if [ $take_tools = 1 ]; then
    [ -x "${ZEPHRA_WAYLAND_TOOLS:-}/zephra-wl-pointer" ] || fail "no Wayland test tools in '${ZEPHRA_WAYLAND_TOOLS:-}'"
    mkdir "$ZEPHRA_SWAY_STAGE/tools"
    cp -r "$ZEPHRA_WAYLAND_TOOLS/." "$ZEPHRA_SWAY_STAGE/tools/"
  fi
  local status=0
  ZEPHRA_SWAY_INSIDE=1 ZEPHRA_SWAY_STAGE=$ZEPHRA_SWAY_STAGE \
    unshare --mount --net --pid --fork bash "$0" "$@" || status=$?
  exit $status
}

# Inside: a /tmp of the test's own (Xwayland's lock and socket go there), the scratch
# folder SCRATCH with the user's HOME and XDG_RUNTIME_DIR, and the staged folders, all
# the test user's.
sway_prepare_inside() {
  mount -t tmpfs -o mode=1777 none /tmp
  SCRATCH=$(mktemp -d /tmp/zephra-sway.XXXXXX)
  SWAY_RUNTIME=$SCRATCH/run
  SWAY_PID=
  mkdir -p "$SCRATCH/home" "$SWAY_RUNTIME"
  chmod 0700 "$SWAY_RUNTIME"
  if [ -d "$ZEPHRA_SWAY_STAGE/program" ]; then
    PROGRAM_FOLDER=$SCRATCH/program
    cp -r "$ZEPHRA_SWAY_STAGE/program" "$PROGRAM_FOLDER"
  fi
  if [ -d "$ZEPHRA_SWAY_STAGE/tools" ]; then
    WAYLAND_TOOLS=$SCRATCH/tools
    cp -r "$ZEPHRA_SWAY_STAGE/tools" "$WAYLAND_TOOLS"
  fi
  chown -R "$SWAY_USER:" "$SCRATCH"
  trap stop_sway EXIT
}

# as_user PROGRAM ARGS...: runs a program as the test user in the session's environment.
as_user() {
  setpriv --reuid="$SWAY_USER" --regid="$SWAY_USER" --clear-groups env -i PATH=/usr/bin:/bin \
    HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$SWAY_RUNTIME" LP_NUM_THREADS="${LP_NUM_THREADS:-0}" \
    ${DISPLAY:+DISPLAY=$DISPLAY} ${WAYLAND_DISPLAY:+WAYLAND_DISPLAY=$WAYLAND_DISPLAY} \
    ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} "$@"
}

# start_sway [WIDTHxHEIGHT] [CONFIG_LINE...]: starts sway on one headless output of that
# size (1024x768 unless given), with Xwayland only when SWAY_XWAYLAND=1, windows without
# borders or title bars, and the given lines added to its configuration. Sets and exports
# WAYLAND_DISPLAY, SWAYSOCK and, with Xwayland, DISPLAY.
start_sway() {
  local size=${1:-1024x768}
  [ $# -gt 0 ] && shift
  local displays=$SCRATCH/displays line
  {
    echo "output HEADLESS-1 resolution $size position 0 0"
    if [ "${SWAY_XWAYLAND:-0}" = 1 ]; then echo "xwayland force"; else echo "xwayland disable"; fi
    echo "default_border none"
    echo "default_floating_border none"
    for line in "$@"; do echo "$line"; done
    echo "exec sh -c 'echo \"\$WAYLAND_DISPLAY \$SWAYSOCK \${DISPLAY:--}\" >$displays'"
  } >"$SCRATCH/sway.conf"
  chown "$SWAY_USER:" "$SCRATCH/sway.conf"
  unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
  as_user env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$SCRATCH/sway.conf" >"$SCRATCH/sway.log" 2>&1 &
  SWAY_PID=$!
  for _ in $(seq 100); do [ -s "$displays" ] && break; sleep 0.1; done
  local display
  read -r WAYLAND_DISPLAY SWAYSOCK display <"$displays" || fail "sway did not start: $(tail -5 "$SCRATCH/sway.log")"
  export WAYLAND_DISPLAY SWAYSOCK
  if [ "$display" != - ]; then
    export DISPLAY=$display
    for _ in $(seq 100); do as_user xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  fi
}

# stop_sway: ends the input tools and sway (the exit trap calls it).
stop_sway() {
  if [ -n "${SWAY_POINTER_IN:-}" ]; then exec {SWAY_POINTER_IN}>&-; SWAY_POINTER_IN=; fi
  if [ -n "${SWAY_KEYBOARD_IN:-}" ]; then exec {SWAY_KEYBOARD_IN}>&-; SWAY_KEYBOARD_IN=; fi
  if [ -n "${SWAY_PID:-}" ]; then
    kill "$SWAY_PID" 2>/dev/null || true
    wait "$SWAY_PID" 2>/dev/null || true
    SWAY_PID=
  fi
}

swaymsg() { as_user swaymsg "$@"; }

# --- input: one virtual pointer and one virtual keyboard for the whole test ---

# Starts a tool reading commands through a pipe and answering through another; sets the
# variables NAME_IN and NAME_OUT to the script's ends.
sway_start_tool() {
  local name=$1 program=$2 in=$SCRATCH/$1.in out=$SCRATCH/$1.out
  mkfifo "$in" "$out"
  chown "$SWAY_USER:" "$in" "$out"
  as_user "$WAYLAND_TOOLS/$program" <"$in" >"$out" 2>>"$SCRATCH/$name.log" &
  local fd_in fd_out
  exec {fd_in}>"$in"
  exec {fd_out}<"$out"
  printf -v "SWAY_${name^^}_IN" %s "$fd_in"
  printf -v "SWAY_${name^^}_OUT" %s "$fd_out"
}

# sway_tool_answer NAME COMMAND...: sends one command and prints the tool's answer, "ok"
# or "error: ...", once the compositor has handled it.
sway_tool_answer() {
  local name=$1 in out answer
  shift
  in=SWAY_${name^^}_IN out=SWAY_${name^^}_OUT
  [ -n "${!in:-}" ] || fail "the $name is not started"
  echo "$*" >&"${!in}"
  read -r -t 20 answer <&"${!out}" || fail "the $name did not answer '$*': $(cat "$SCRATCH/$name.log")"
  echo "$answer"
}

# Sends one command and fails the test unless the tool carried it out.
sway_tool_command() {
  local answer
  answer=$(sway_tool_answer "$@")
  [ "$answer" = ok ] || fail "the $1 refused '${*:2}': $answer"
}

# start_pointer; pointer COMMAND...: the virtual pointer (commands in pointer_client.cpp:
# move-abs X Y, move-rel DX DY, press/release/click left|middle|right, scroll
# vertical|horizontal STEPS, sleep MS).
start_pointer() { sway_start_tool pointer zephra-wl-pointer; }
pointer() { sway_tool_command pointer "$@"; }

# start_keyboard; keyboard COMMAND...: the virtual keyboard (key/down/up KEYSYM, sleep MS).
start_keyboard() { sway_start_tool keyboard zephra-wl-keyboard; }
keyboard() { sway_tool_command keyboard "$@"; }

# --- pictures ---

# grim_region X Y WIDTH HEIGHT FILE: a PNG picture of that part of the layout.
grim_region() {
  as_user grim -g "$1,$2 $3x$4" - >"$5" || fail "grim took no picture of $3x$4+$1+$2"
}

# grim_screen FILE: a PNG picture of the whole layout.
grim_screen() { as_user grim - >"$1" || fail "grim took no picture"; }

# pixel_colour X Y: the colour at X, Y as rrggbb.
pixel_colour() {
  as_user grim -t ppm -g "$1,$2 1x1" - | tail -c 3 | od -An -tx1 | tr -d ' \n'
}

# colour_box RRGGBB: "X Y WIDTH HEIGHT" of the smallest rectangle holding every pixel of
# exactly that colour on the screen, nothing when there is none. sway's IPC does not list
# layer surfaces: a surface of a known colour is found by its pixels.
colour_box() {
  local shot=$SCRATCH/colour-box.png box
  grim_screen "$shot"
  # Trimming an all-black picture leaves no box: the colour must be there at all.
  [ "$(convert "$shot" -fill black +opaque "#$1" -fill white -opaque "#$1" -format '%[fx:maxima.r]' info:)" = 1 ] \
    || return 0
  box=$(convert "$shot" -fill black +opaque "#$1" -format '%@' info:)
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no box of #$1 in '$box'"
  echo "${BASH_REMATCH[3]} ${BASH_REMATCH[4]} ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}

# output_rect [NAME]: "X Y WIDTH HEIGHT" of an output (HEADLESS-1 unless named) in the layout.
output_rect() {
  swaymsg -t get_outputs | jq -r --arg name "${1:-HEADLESS-1}" \
    'first(.[] | select(.name == $name)) | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"'
}

# --- windows ---

# window_rect APP_ID: "X Y WIDTH HEIGHT" of the surface of the first window with that
# app id, in layout coordinates; nothing when there is none.
window_rect() {
  swaymsg -t get_tree | jq -r --arg id "$1" \
    'first(.. | objects | select(.app_id? == $id)) |
     "\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height)"'
}

# wait_for_file_line FILE PATTERN [SECONDS]: waits until a line of FILE matches the
# extended regular expression PATTERN.
wait_for_file_line() {
  local file=$1 pattern=$2 seconds=${3:-20}
  for _ in $(seq $((seconds * 10))); do
    grep -qE "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
