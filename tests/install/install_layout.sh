#!/usr/bin/env bash
# Installs a built tree into a throw-away prefix and checks what a desktop finds there: the program,
# a valid menu entry that starts it, and the icon at every size the entry may be drawn at.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
id=com.vaxobusiness.desktop

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/vaxo" ] || fail "bin/vaxo is missing or not executable"
entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "the menu entry $id.desktop is missing"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "the menu entry is not valid"
fi
grep -qx "Exec=vaxo" "$entry" || fail "the menu entry does not start vaxo"
grep -qx "Icon=$id" "$entry" || fail "the menu entry names another icon"

for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  # The PNG header's width and height must match the folder the icon sits in.
  dims=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$icon")
  [ "$dims" = "$size $size" ] || fail "the ${size}x${size} icon is $dims"
done
echo "installed layout is complete"
