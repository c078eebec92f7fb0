#!/usr/bin/env bash
# Compiles every source of vaxo.exe for Windows with mingw-w64, syntax only, so that code for
# Windows (the Qt adapter and main.cpp included) at least compiles on this machine. Warnings are
# errors in our code; the libraries' headers are system headers. A Windows-only compile error fails
# the check with its file and line.
# Usage: check_windows_sources.sh SOURCE_DIR WORK_DIR [WARNING_FLAG...]
# The warning flags are the project's own (cmake/warnings.cmake hands them over through CTest).
set -euo pipefail
source_dir=$1
work_dir=$2
shift 2
warnings=("$@")
compiler=x86_64-w64-mingw32-g++-posix
if ! command -v "$compiler" >/dev/null; then
  echo "$compiler is missing: run scripts/setup" >&2
  exit 1
fi
qt_headers=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
if [ ! -f "$qt_headers/QtCore/qglobal.h" ] || [ ! -f /usr/include/unicode/uchar.h ]; then
  echo "the Qt 6 or ICU headers are missing: run scripts/setup" >&2
  exit 1
fi

# The Linux include folder cannot be put on the cross compiler's path (its C library headers would
# shadow Windows' own), so each library's headers are reached through a folder of their own.
include_dir="$work_dir/include"
mkdir -p "$include_dir"
ln -sfn /usr/include/nlohmann "$include_dir/nlohmann"
ln -sfn /usr/include/unicode "$include_dir/unicode"
# On Windows the program uses the ICU that Windows carries, whose SDK header icu.h declares ICU's C
# API and nothing of its C++ API. ICU's own headers declare the same C API from the same source
# (their platform detection follows the compiler, not the machine that installed them), so they
# stand in for the SDK header with the C++ API hidden. (The SDK has no unicode/ folder: a Windows
# path that included ICU's headers by those names would pass here and fail there.)
cat >"$include_dir/icu.h" <<'EOF'
#pragma once
#define U_SHOW_CPLUSPLUS_API 0
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
EOF

# Qt's headers are one source for every target: what they declare for Windows follows the
# compiler's own macros (Q_OS_WIN from _WIN32), and only the configuration headers (qconfig.h and
# each module's *-config.h) come from the Linux build. Those differ from a Windows build of Qt in
# features the adapter does not use: xcb, glib, inotify, eventfd and GSSAPI on here, SSPI and
# schannel off, and reduce_relocations, whose position-independence check concerns ELF only and so
# stays quiet for Windows; nothing had to be adapted for them. The modules are the ones the Windows
# build links (src/qt/CMakeLists.txt): a header of any other module fails the check, as it
# would fail there.
qt_includes=(-isystem "$qt_headers")
for module in QtCore QtGui QtWidgets QtNetwork QtWebEngineCore QtWebEngineWidgets; do
  qt_includes+=(-isystem "$qt_headers/$module")
done

# Every source under src/ goes into vaxo.exe on Windows except the POSIX layer, which the Windows
# build replaces with its win32 layer: so a file added later is covered without editing this.
mapfile -d '' sources < <(find "$source_dir/src" -name '*.cpp' -not -path '*/posix/*' -print0 | sort -z)
if [ ${#sources[@]} -eq 0 ]; then
  echo "no sources found under $source_dir/src" >&2
  exit 1
fi

# The definitions of the Windows build (CMakeLists.txt and the context library's frontend address;
# its value does not matter to a syntax check).
flags=(-std=c++20 -fsyntax-only "${warnings[@]}" -Werror -DUNICODE -D_UNICODE
  '-DVAXO_FRONTEND_URL="https://vaxobusiness.chat/"' -I"$source_dir/src" -isystem "$include_dir"
  "${qt_includes[@]}")
if ! printf '%s\0' "${sources[@]}" | xargs -0 -P "$(nproc)" -n 1 "$compiler" "${flags[@]}"; then
  echo "FAILED: a source of vaxo.exe does not compile for Windows (file and line above)" >&2
  exit 1
fi
echo "compiled for Windows: ${#sources[@]} sources"
