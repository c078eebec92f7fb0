#!/usr/bin/env bash
# Runs the Windows test programs under wine in one throw-away prefix. Exit 77 (skipped) without wine,
# and when every test that ran was skipped, so that CTest's own line says so. Further arguments go
# to the test programs (a --gtest_filter, for instance).
set -uo pipefail
folder=${1:?usage: tests/wine/run_under_wine.sh folder-with-the-test-programs [test program arguments]}
shift
WINE=$(command -v wine64 || command -v wine || true)
if [ -z "$WINE" ]; then
  echo "skipped: wine is not installed, so the Windows tests cannot run here"
  exit 77
fi
shopt -s nullglob
programs=("$folder"/vaxo_windows_tests.exe)
if [ ${#programs[@]} -eq 0 ]; then
  echo "skipped: the Windows test programs were not built (no mingw-w64 compiler)"
  exit 77
fi
prefix=$(mktemp -d)
boot_log="$prefix.boot"
trap 'WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1; rm -rf "$prefix" "$boot_log"' EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The first start makes the prefix and prints its own notices; they are kept out of the test output
# and shown only when no test ran, since then they are all there is to tell why.
"$WINE" wineboot --init >"$boot_log" 2>&1
boot_status=$?
status=0
output=$(mktemp)
for program in "${programs[@]}"; do
  "$WINE" "$program" "$@" 2>&1 | tr -d '\r' | tee -a "$output"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$output" | awk '{ s += $1 } END { print s + 0 }')
skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$output" | awk '{ s += $1 } END { print s + 0 }')
rm -f "$output"
if [ "${ran:-0}" -eq 0 ]; then
  echo "wine ran no test (status $status; wineboot ended with $boot_status and said:)"
  sed 's/^/  /' "$boot_log"
  exit 1
fi
if [ "$status" -eq 0 ] && [ "${ran:-0}" -gt 0 ] && [ "${skipped:-0}" -eq "${ran:-0}" ]; then
  exit 77
fi
exit $status
