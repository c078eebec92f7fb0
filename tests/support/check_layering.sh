#!/usr/bin/env bash
# Checks that every #include in src/ runs along the arrows between the libraries:
#   support <- os <- context;  os, context <- actions <- shell;  actions, shell, context <- qt <- main
# and the port's headers (platform/) beside os: os never includes them, the libraries above it may.
# A library may include its own headers and those of any library below it. The build already
# refuses most wrong-way includes (each library sees only its own headers and those it links); this
# also catches what include paths cannot: a header that only compiles because the file including it
# sees more, and a library reached only through another it links.
# Also: only qt/ includes Qt, and the port holds no code.
# Usage: check_layering.sh SOURCE_DIR (the folder holding src/)
set -euo pipefail
src=${1:?usage: check_layering.sh SOURCE_DIR}/src
[ -d "$src" ] || { echo "no src/ under $1" >&2; exit 1; }

# What each folder may include, itself included. main is src/main.cpp, the executable.
declare -A ALLOWED=(
  [support]="support"
  [platform]="support platform"
  [os]="support os"
  [context]="support os platform context"
  [actions]="support os platform context actions"
  [shell]="support os platform context actions shell"
  [qt]="support os platform context actions shell qt"
  [main]="support os platform context actions shell qt"
)

failures=0
fail() {
  echo "$1" >&2
  failures=$((failures + 1))
}

checked=0
while IFS= read -r -d '' file; do
  relative=${file#"$src"/}
  case $relative in
  */*) area=${relative%%/*} ;;
  main.cpp) area=main ;;
  *) area=${relative%.*} ;;
  esac
  if [ -z "${ALLOWED[$area]+set}" ]; then
    fail "src/$relative: src/$area/ is no library the layering knows; add it to ${BASH_SOURCE[0]}"
    continue
  fi
  allowed=" ${ALLOWED[$area]} "
  checked=$((checked + 1))
  while IFS=: read -r line text; do
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]]; then
      target=${BASH_REMATCH[1]}
      if [[ $target != */* ]]; then
        fail "src/$relative:$line: \"$target\": name headers by their library's folder (\"$area/$target\")"
        continue
      fi
      library=${target%%/*}
      if [[ $allowed != *" $library "* ]]; then
        fail "src/$relative:$line: $area must not include $target ($area may include:${allowed% })"
      fi
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z]*)[/\>] ]] && [ "$area" != qt ]; then
      fail "src/$relative:$line: only qt/ includes Qt (<${BASH_REMATCH[1]}...>)"
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

while IFS= read -r -d '' code; do
  fail "${code#"${src%/src}"/}: the port (src/platform) is headers without code; code goes in the adapter (src/qt)"
done < <(find "$src/platform" -type f -name '*.cpp' -print0 2>/dev/null)

if [ "$checked" -eq 0 ]; then
  echo "no sources found under $src" >&2
  exit 1
fi
if [ "$failures" -gt 0 ]; then
  echo "FAILED: $failures place(s) against the layering (see above)" >&2
  exit 1
fi
echo "layering holds: $checked files"
