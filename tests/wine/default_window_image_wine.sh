#!/usr/bin/env bash
# Runs the Windows steps of the default window image under Wine: the program's own icon resource,
# an icon whose transparency is only in its mask, a monochrome icon, an icon group without an image
# at the size asked for and no icon at all.
# Usage: default_window_image_wine.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work_dir=$2
compiler=x86_64-w64-mingw32-g++-posix
for tool in "$compiler" x86_64-w64-mingw32-windres wine; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup" >&2; exit 1; }
done
rm -rf "$work_dir"
mkdir -p "$work_dir"
python3 "$source_dir/tests/wine/make_test_icons.py" "$work_dir"

# The probe and the loader are compiled once; each case links them with its own resources.
flags=(-std=c++20 -O1 -Wall -Wextra -Werror -DUNICODE -D_UNICODE -I"$source_dir/src")
objects=()
pids=()
for source in tests/wine/default_window_image_probe.cpp src/support/icon_pixels.cpp \
  src/os/win32/icon_resource_win32.cpp; do
  object="$work_dir/$(basename "$source" .cpp).o"
  "$compiler" "${flags[@]}" -c "$source_dir/$source" -o "$object" &
  pids+=($!)
  objects+=("$object")
done
for pid in "${pids[@]}"; do wait "$pid"; done

build() { # name [resource script]
  local resources=()
  if [ $# -gt 1 ]; then
    x86_64-w64-mingw32-windres "$2" -O coff -o "$work_dir/$1.res.o"
    resources+=("$work_dir/$1.res.o")
  fi
  "$compiler" "${objects[@]}" "${resources[@]}" -static -lgdi32 -o "$work_dir/$1.exe"
}
build own "$source_dir/resources/vaxo.rc"
build colour24 "$work_dir/colour24.rc"
build monochrome "$work_dir/monochrome.rc"
build sizes16_48 "$work_dir/sizes16_48.rc"
build none

export WINEPREFIX="$work_dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" HOME="$work_dir"
run() { wine "$work_dir/$1.exe" 2>/dev/null | tr -d '\r'; }
failures=0
expect() { # name expected-output
  local got
  got=$(run "$1")
  if [ "$got" != "$2" ]; then
    printf 'FAIL %s\n--- expected\n%s\n--- got\n%s\n' "$1" "$2" "$got" >&2
    failures=$((failures + 1))
  else
    echo "ok $1"
  fi
}

# The orb at the system's large-icon size: transparent corner, opaque blue middle.
got=$(run own)
echo "$got"
case "$got" in
  "32x32 4096"$'\n'"0,0: 0 0 0 0"$'\n'*) ;;
  *) echo "FAIL own: not a 32x32 image with a transparent corner" >&2; failures=$((failures + 1)) ;;
esac
middle=$(sed -n 4p <<<"$got")
read -r _ r g b a <<<"$middle"
if [ "$a" != 255 ] || [ "$b" -le "$r" ]; then
  echo "FAIL own: the middle is not opaque blue: $middle" >&2
  failures=$((failures + 1))
fi

# No alpha of its own: opaque where the mask is black (left half), transparent elsewhere.
expect colour24 "32x32 4096
0,0: 255 64 128 255
8,16: 255 64 128 255
16,16: 255 64 128 0
24,16: 255 64 128 0"
expect monochrome "absent"
# No image at the size asked for: Windows scales one of the others, the image is still 32 x 32
# with its edge where the scaled one has it (opaque left of x 20).
expect sizes16_48 "32x32 4096
0,0: 32 96 160 255
8,16: 32 96 160 255
16,16: 32 96 160 255
24,16: 0 0 0 0"
expect none "absent"
exit $failures
