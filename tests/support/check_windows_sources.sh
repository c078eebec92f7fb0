#!/usr/bin/env bash
# Compiles the sources that only a Windows build uses with mingw-w64, syntax only, so code for
# Windows at least compiles on this machine. Usage: check_windows_sources.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work_dir=$2
compiler=x86_64-w64-mingw32-g++-posix
if ! command -v "$compiler" >/dev/null; then
  echo "$compiler is missing: run scripts/setup" >&2
  exit 1
fi

# The Linux include folder cannot be put on the cross compiler's path, so the header-only JSON
# library is reached through a folder of its own.
mkdir -p "$work_dir/include"
ln -sfn /usr/include/nlohmann "$work_dir/include/nlohmann"

# Every source of the Windows folder, and every other source with Windows-only parts that does not
# need Qt (the Qt adapter cannot be compiled without a Windows build of Qt).
mapfile -t sources < <(
  {
    find "$source_dir/src/platform/win32" -name '*.cpp'
    grep -rlE --include='*.cpp' '_WIN32' "$source_dir/src" | grep -v '/platform/win32/' \
      | xargs -r grep -LE '#include <Q'
  } | sort -u
)
if [ ${#sources[@]} -eq 0 ]; then
  echo "no Windows-only sources found" >&2
  exit 1
fi

printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} \
  "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -DUNICODE -D_UNICODE \
  -I"$source_dir/src" -I"$work_dir/include" {}
echo "compiled for Windows: ${#sources[@]} sources"
