# --help and --version answer on standard output and end without a display; anything else
# is refused with the usage on standard error and exit code 2; a version that could break
# out of its string is refused when the build is configured.
set -euo pipefail
. "$ZEPHRA_E2E_LIB"
make_scratch
cd "$SCRATCH"

# run ARGS...: sets code, out and err.
run() {
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY "$ZEPHRA_STAGE_DIR/zephra" "$@" >"$SCRATCH/out" 2>"$SCRATCH/err"
  code=$?
  set -e
  out=$(cat "$SCRATCH/out")
  err=$(cat "$SCRATCH/err")
}

run --version
[ "$code" = 0 ] || fail "--version ended with $code"
[ "$out" = "zephra $EXPECTED_VERSION" ] || fail "--version printed '$out'"
[ -z "$err" ] || fail "--version wrote to standard error: $err"

run --help
[ "$code" = 0 ] || fail "--help ended with $code"
[[ $out == "Usage: zephra [--help | --version]"* ]] || fail "--help printed: $out"
grep -q -- '--version' "$SCRATCH/out" || fail "--help names no --version"
[ -z "$err" ] || fail "--help wrote to standard error: $err"

# Each refused command line and the argument the message names.
while read -r expected args; do
  # shellcheck disable=SC2086
  run $args
  [ "$code" = 2 ] || fail "'$args' ended with $code"
  [ -z "$out" ] || fail "'$args' wrote to standard output: $out"
  [[ $err == "zephra: unknown option '$expected'"* ]] || fail "'$args' said: $err"
  grep -q '^Usage: zephra' "$SCRATCH/err" || fail "'$args' printed no usage"
done <<'CASES'
--bogus --bogus
-h -h
file.x file.x
--versions --versions
--version --version --version
extra --help extra
--bogus --bogus --help
CASES

# Configuring with a version that holds a quote stops before anything is built.
set +e
cmake -S "$ZEPHRA_SOURCE_DIR" -B "$SCRATCH/build" '-DZEPHRA_VERSION=1.0";x' >"$SCRATCH/cmake" 2>&1
code=$?
set -e
[ "$code" != 0 ] || fail "a version with a quote was configured"
grep -q 'is no version' "$SCRATCH/cmake" || fail "the refusal does not say why: $(tail -5 "$SCRATCH/cmake")"
echo "command line: ok"
