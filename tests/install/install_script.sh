#!/usr/bin/env bash
# scripts/install as a user runs it, on a built tree: installs into fresh and lived-in prefixes,
# absolute and relative, and uninstalls from a second clone that has built nothing; wrong, misspelt,
# empty and tampered input is refused without a false "removed", and nothing outside what the
# install added is touched.
#   install_script.sh SOURCE_FOLDER BUILD_FOLDER
set -euo pipefail
source_dir=$(realpath -- "$1")
export VAXO_INSTALL_FROM=$(realpath -- "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
manifest=share/vaxo/install-manifest.txt

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Runs a command from a folder, keeping what it printed in $output and its status in $status.
run_in() {
  local folder=$1
  shift
  set +e
  output=$(cd "$folder" && "$@" 2>&1)
  status=$?
  set -e
}
expect_status() {
  [ "$status" -eq "$1" ] || fail "$2: status $status, expected $1; it said: $output"
}
expect_output() {
  grep -qF -- "$1" <<<"$output" || fail "$2: the output does not say \"$1\"; it said: $output"
}
expect_refused() {
  [ "$status" -ne 0 ] || fail "$1: status 0; it said: $output"
  ! grep -q "^removed" <<<"$output" || fail "$1: it says it removed Vaxo: $output"
  expect_output "$2" "$1"
}
# Every path below a folder with the content of each file, the caches' names only (the desktop's
# tools rewrite them).
snapshot() {
  (cd "$1" && find . -print0 | sort -z | while IFS= read -r -d '' path; do
    case "$path" in
      *.cache) echo "$path (cache)" ;;
      *) [ -f "$path" ] && echo "$path $(sha256sum <"$path" | cut -c1-16)" || echo "$path" ;;
    esac
  done)
}
file_count() { grep -c '^\(file\|cache\) ' "$1/$manifest"; }

clone=$source_dir/scripts/install
# The second clone: its scripts only, no build folder and no list of an earlier install.
mkdir -p "$work/other-clone"
cp -r "$source_dir/scripts" "$work/other-clone/"
other=$work/other-clone/scripts/install
elsewhere=$work/elsewhere
mkdir -p "$elsewhere"

# A prefix that does not exist yet: installed, then removed from the other clone without a trace.
fresh=$work/fresh/prefix
run_in "$elsewhere" "$clone" "$fresh"
expect_status 0 "install into a new prefix"
expect_output "Vaxo is installed: $fresh/bin/vaxo" "install into a new prefix"
[ -x "$fresh/bin/vaxo" ] || fail "bin/vaxo was not installed"
[ -f "$fresh/$manifest" ] || fail "no list of what was installed in the prefix"
grep -qx "file bin/vaxo" "$fresh/$manifest" || fail "the list does not name bin/vaxo: $(cat "$fresh/$manifest")"
if command -v update-desktop-database >/dev/null; then
  grep -qx "cache share/applications/mimeinfo.cache" "$fresh/$manifest" ||
    fail "the desktop cache the install made is not listed: $(cat "$fresh/$manifest")"
fi
# Installing again over it keeps what the first install created listed.
run_in "$elsewhere" "$clone" "$fresh"
expect_status 0 "install again into the same prefix"
files=$(file_count "$fresh")
run_in "$elsewhere" "$other" --uninstall "$fresh"
expect_status 0 "uninstall from the other clone"
expect_output "removed Vaxo from $fresh: $files files" "uninstall from the other clone"
[ ! -e "$fresh" ] || fail "left behind: $(find "$fresh")"
[ -d "$work/fresh" ] || fail "the folder above the prefix went too"
run_in "$elsewhere" "$other" --uninstall "$fresh"
expect_refused "uninstall once more" "does not exist"

# A lived-in prefix: what was there before stays as it was, caches included.
home=$work/home/.local
mkdir -p "$home/bin" "$home/share/applications" "$home/share/icons/hicolor/48x48/apps"
printf '#!/bin/sh\n' >"$home/bin/other-tool"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other-tool\n' >"$home/share/applications/other.desktop"
printf '[MIME Cache]\n' >"$home/share/applications/mimeinfo.cache"
printf '[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\n' \
  >"$home/share/icons/hicolor/index.theme"
cp "$source_dir/resources/icons/48x48.png" "$home/share/icons/hicolor/48x48/apps/other.png"
before=$(snapshot "$home")
run_in "$elsewhere" "$clone" "$home"
expect_status 0 "install into a lived-in prefix"
grep -q "^cache share/applications/mimeinfo.cache" "$home/$manifest" &&
  fail "a desktop cache that was there before is listed as the install's"
if command -v gtk-update-icon-cache >/dev/null; then
  grep -qx "cache share/icons/hicolor/icon-theme.cache" "$home/$manifest" ||
    fail "the icon cache the install made is not listed: $(cat "$home/$manifest")"
fi

# Wrong, misspelt and empty prefixes, and a misspelt option: refused, and nothing changes.
installed=$(snapshot "$home")
run_in "$elsewhere" "$other" --uninstall "$work/home/.locl"
expect_refused "a misspelt prefix" "does not exist"
run_in "$elsewhere" "$other" --uninstall "$work/home"
expect_refused "a prefix above the install" "Vaxo is not installed in $work/home"
run_in "$elsewhere" "$other" --uninstall "$home/bin/other-tool"
expect_refused "a file as prefix" "is not a folder"
run_in "$elsewhere" "$other" --uninstall ""
expect_refused "an empty prefix" "the prefix is empty"
run_in "$elsewhere" "$clone" ""
expect_refused "installing into an empty prefix" "the prefix is empty"
run_in "$elsewhere" "$other" --uninstal "$home"
expect_refused "a misspelt option" "unknown option --uninstal"
run_in "$elsewhere" "$other" --uninstall "$home" "$fresh"
expect_refused "two prefixes" "usage"
[ "$(snapshot "$home")" = "$installed" ] || fail "a refused uninstall changed the prefix"

# Relative, with a trailing slash, from the folder above it.
files=$(file_count "$home")
run_in "$work/home" "$other" --uninstall .local/
expect_status 0 "uninstall with a relative prefix"
expect_output "removed Vaxo from $home: $files files" "uninstall with a relative prefix"
[ "$(snapshot "$home")" = "$before" ] || fail "the lived-in prefix is not as before:
$(diff <(echo "$before") <(snapshot "$home"))"

# A relative prefix is taken from where the command runs, and the program's full path is shown.
run_in "$elsewhere" "$clone" rel/prefix
expect_status 0 "install into a relative prefix"
expect_output "Vaxo is installed: $elsewhere/rel/prefix/bin/vaxo" "install into a relative prefix"
[ -x "$elsewhere/rel/prefix/bin/vaxo" ] || fail "not installed below the folder the command ran in"
[ ! -e "$source_dir/rel" ] || fail "installed into the clone's folder"

# A tampered list that points outside the prefix: refused whole, nothing removed anywhere.
echo outside >"$elsewhere/rel/outside.txt"
echo "file ../outside.txt" >>"$elsewhere/rel/prefix/$manifest"
run_in "$elsewhere" "$other" --uninstall rel/prefix
expect_refused "a list naming a path outside the prefix" "not a path inside the prefix"
[ -f "$elsewhere/rel/outside.txt" ] || fail "a file outside the prefix was removed"
[ -x "$elsewhere/rel/prefix/bin/vaxo" ] || fail "a refused uninstall removed the program"

# The prefix given through a link whose name holds a space, and a folder inside it made a link to a
# folder outside: a listed path that leads out through a link is refused like one with "..", and
# nothing is removed, inside the prefix or out.
linked=$work/linked
run_in "$elsewhere" "$clone" "$linked/real prefix"
expect_status 0 "install into the prefix behind the link"
ln -s "real prefix" "$linked/my prefix"
outside=$work/outside
mkdir -p "$outside/applications" "$outside/vaxo"
echo thesis >"$outside/applications/thesis.odt"
cp -a "$linked/real prefix/share/applications/." "$outside/applications/"
rm -rf "$linked/real prefix/share/applications"
ln -s "$outside/applications" "$linked/real prefix/share/applications"
echo "file share/applications/thesis.odt" >>"$linked/real prefix/$manifest"
before_outside=$(snapshot "$outside")
before_prefix=$(snapshot "$linked/real prefix")
run_in "$elsewhere" "$other" --uninstall "$linked/my prefix"
expect_refused "a listed file behind a link that leads outside the prefix" "leads outside the prefix"
[ "$(cat "$outside/applications/thesis.odt")" = thesis ] || fail "the file outside the prefix was removed"
[ "$(snapshot "$outside")" = "$before_outside" ] || fail "a refused uninstall changed the folder outside"
[ "$(snapshot "$linked/real prefix")" = "$before_prefix" ] || fail "a refused uninstall changed the prefix"
# The listed folder behind the link, and the list itself when its folder leads outside.
sed -i '$d' "$linked/real prefix/$manifest"
mkdir -p "$outside/applications/empty"
echo "folder share/applications/empty" >>"$linked/real prefix/$manifest"
run_in "$elsewhere" "$other" --uninstall "$linked/my prefix"
expect_refused "a listed folder behind a link" "leads outside the prefix"
[ -d "$outside/applications/empty" ] || fail "an empty folder outside the prefix was removed"
sed -i '$d' "$linked/real prefix/$manifest"
rm -rf "$linked/real prefix/share/applications"
cp -a "$outside/applications/." "$linked/real prefix/share/applications/"
rm "$linked/real prefix/share/applications/thesis.odt"
rmdir "$linked/real prefix/share/applications/empty"
mv "$linked/real prefix/share/vaxo/install-manifest.txt" "$outside/vaxo/"
rmdir "$linked/real prefix/share/vaxo"
ln -s "$outside/vaxo" "$linked/real prefix/share/vaxo"
run_in "$elsewhere" "$other" --uninstall "$linked/my prefix"
expect_refused "a list whose folder leads outside the prefix" "leads outside the prefix"
[ -f "$outside/vaxo/install-manifest.txt" ] || fail "the list outside the prefix was removed"
[ -x "$linked/real prefix/bin/vaxo" ] || fail "a refused uninstall removed the program"
# Put back inside, the same install is removed through the link.
rm "$linked/real prefix/share/vaxo"
mkdir "$linked/real prefix/share/vaxo"
mv "$outside/vaxo/install-manifest.txt" "$linked/real prefix/share/vaxo/"
files=$(file_count "$linked/real prefix")
run_in "$elsewhere" "$other" --uninstall "$linked/my prefix"
expect_status 0 "uninstall through the link"
expect_output "removed Vaxo from $linked/real prefix: $files files" "uninstall through the link"
[ ! -e "$linked/real prefix" ] || fail "left behind: $(find "$linked/real prefix")"
[ "$(cat "$outside/applications/thesis.odt")" = thesis ] || fail "the file outside the prefix was removed"

# A program without the list (put there by other means): not removed, and the message says why.
mkdir -p "$work/other-means/bin"
cp "$elsewhere/rel/prefix/bin/vaxo" "$work/other-means/bin/vaxo"
run_in "$elsewhere" "$other" --uninstall "$work/other-means"
expect_refused "a program without the list" "not the list of what was installed"
[ -x "$work/other-means/bin/vaxo" ] || fail "the program put there by other means was removed"

echo "install script: every case passed"
