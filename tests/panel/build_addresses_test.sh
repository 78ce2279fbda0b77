#!/usr/bin/env bash
# The build's web address settings: a value that is no http:// or https:// address stops
# the configure step with a message naming the setting, and any other value, quotes,
# backslashes and semicolons included, reaches the program exactly as it was given.
# Usage: build_addresses_test.sh SOURCE_ROOT CXX_COMPILER
set -uo pipefail
root=$1 cxx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

configure() {
  cmake -S "$root" -B "$work/build" -DZEPHRA_TESTS=OFF -DZEPHRA_TOOLS=OFF "$@" >"$work/out" 2>&1
}

refused=(
  'x", *zephra_injected_symbol = "y'
  '--version'
  'javascript:alert(1)'
  'file:///etc/passwd'
  'ftp://x.example/'
  'https://'
  'https://x.example/ two'
  ''
)
for value in "${refused[@]}"; do
  if configure "-DZEPHRA_PARTNER_ADDRESS=$value"; then
    echo "configured with ZEPHRA_PARTNER_ADDRESS='$value'"
    status=1
  elif ! tr -s ' \n' ' ' <"$work/out" | grep -q 'ZEPHRA_PARTNER_ADDRESS is ".*": it must be an http:// or https:// address'; then
    echo "refused ZEPHRA_PARTNER_ADDRESS='$value' without saying why:"
    cat "$work/out"
    status=1
  fi
done

site='https://x.example/?q=",*zephra_injected_symbol="y'
partner='http://x.example/a;b\"c\\d\'
mailer='HTTPS://x.example'
if ! configure "-DZEPHRA_SITE_ADDRESS=$site" "-DZEPHRA_PARTNER_ADDRESS=$partner" "-DZEPHRA_MAILER_ADDRESS=$mailer"; then
  echo "refused addresses that are http:// or https://:"
  cat "$work/out"
  exit 1
fi
cat >"$work/probe.cpp" <<'PROBE'
#include <cstdio>

#include "panel/build_addresses.h"

int main() { std::printf("%s\n%s\n%s\n", BUILD_SITE_ADDRESS, BUILD_PARTNER_ADDRESS, BUILD_MAILER_ADDRESS); }
PROBE
if ! "$cxx" -std=c++20 -Werror -I"$work/build/generated" -o "$work/probe" "$work/probe.cpp"; then
  echo "the generated header does not compile"
  status=1
elif [ "$("$work/probe")" != "$(printf '%s\n%s\n%s' "$site" "$partner" "$mailer")" ]; then
  echo "the addresses changed on their way:"
  "$work/probe"
  status=1
fi
exit $status
