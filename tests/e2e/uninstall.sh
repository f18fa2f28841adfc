#!/usr/bin/env bash
# The uninstaller from the command line. The run command's install step puts Quorix into a scratch
# home and prefix; `quorix-uninstall --yes` then takes away everything it made and nothing else
# (the home folder is compared before and after), keeping the files the user added unless asked
# to remove them. A read-only file is reported and fails the run; hostile and damaged logs change
# nothing and say why.
# Usage: uninstall.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
for program in quorix qxinstall quorix-uninstall; do
    [ -x "$build/$program" ] || { echo "$program not built"; exit 77; }
done

mkdir -p "${QUORIX_TEST_TMP:-/tmp}"
work=$(mktemp -d "${QUORIX_TEST_TMP:-/tmp}/uninstall.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=0
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME QUORIX_REGISTRY
export HOME=$work/home QUORIX_PREFIX=$work/prefix
data=$HOME/.local/share/quorix
log=$data/install.log
apps=$HOME/.local/share/applications
fail() { echo "FAIL: $*"; for f in "$work"/*.out "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }

# A home as a desktop user has it: another program's menu entry with the cache the desktop made
# of it, another program's settings, a document.
mkdir -p "$apps" "$HOME/.config/other" "$HOME/Documents"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other %%f\nMimeType=image/png;\n' >"$apps/other.desktop"
if command -v update-desktop-database >/dev/null; then update-desktop-database "$apps"; fi
echo 'colour=blue' >"$HOME/.config/other/settings"
echo 'Dear Ann' >"$HOME/Documents/letter.txt"

# Every name below the home folder with its kind, permissions, link target and contents.
snapshot() {
    (cd "$HOME" && find . -printf '%y %m %p -> %l\n' | sort && find . -type f -exec md5sum {} + | sort -k 2)
}
snapshot >"$work/before"

install_quorix() {
    "$source/scripts/install.sh" "$build" >"$work/install.out" 2>&1 || fail "install"
    [ "$(cat "$work/install.out")" = "$QUORIX_PREFIX" ] || fail "install printed: $(cat "$work/install.out")"
}
# Runs the uninstaller with ARGS (the installed one while there is one); its status goes to $status.
uninstall() {
    local program=$QUORIX_PREFIX/bin/quorix-uninstall
    [ -x "$program" ] || program=$build/quorix-uninstall
    set +e
    "$program" "$@" >"$work/uninstall.out" 2>"$work/uninstall.err"
    status=$?
    set -e
}

# --- the installation and its log -----------------------------------------------------------
install_quorix
[ -f "$log" ] || fail "no install log"
for entry in "file:$QUORIX_PREFIX/bin/quorix-uninstall" "file:$QUORIX_PREFIX/bin/quorix" \
    "file:$QUORIX_PREFIX/share/quorix/config.txt" "dir:$QUORIX_PREFIX/bin" "dir:$QUORIX_PREFIX" \
    "file:$QUORIX_PREFIX/share/man/man1/quorix.1" "dir:$QUORIX_PREFIX/share/man/man1" \
    "link:$apps/quorix.desktop" "link:$apps/quorix-uninstall.desktop" \
    "link:$HOME/.local/share/mime/packages/quorix.xml" "dirw:$data" "dir:$HOME/.config/quorix" \
    'key:HKEY_LOCAL_MACHINE\Software\Tarnwick\Quorix\'; do
    grep -qxF "$entry" "$log" || fail "the log lacks $entry"
done
# The desktop's MIME cache was made by this install (there was none), so it is listed; the menu
# entries' cache was there before and is only rebuilt.
grep -qxF "file:$HOME/.local/share/mime/mime.cache" "$log" || fail "the log lacks the MIME cache"
grep -qxF "file:$apps/mimeinfo.cache" "$log" && fail "the log lists the desktop's own menu cache"
grep -qxF "Name=Uninstall Quorix" "$apps/quorix-uninstall.desktop" || fail "no menu entry Uninstall Quorix"
grep -qxF "Exec=\"$QUORIX_PREFIX/bin/quorix-uninstall\" \"$log\"" "$apps/quorix-uninstall.desktop" ||
    fail "uninstall entry runs: $(grep Exec "$apps/quorix-uninstall.desktop")"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$apps/quorix-uninstall.desktop" || fail "the uninstall entry is not valid"
fi

# --- removal, keeping what the user added -------------------------------------------------------
mkdir -p "$data/Palettes"
echo 'mine' >"$data/Palettes/mine.pal"
echo 'MaxMemory 99' >"$data/config.txt"   # changed by the user, but installed: it goes
uninstall --yes "$log"
[ "$status" -eq 0 ] || fail "uninstall failed ($status)"
grep -qxF "Kept $data/Palettes/mine.pal (you added it)" "$work/uninstall.out" || fail "the added file is not reported kept"
grep -qxF "Removed $QUORIX_PREFIX/bin/quorix-uninstall" "$work/uninstall.out" || fail "the uninstaller is not removed"
grep -qxF "Quorix is removed." "$work/uninstall.out" || fail "no summary"
[ ! -s "$work/uninstall.err" ] || fail "complaints on a clean removal"
[ ! -e "$QUORIX_PREFIX" ] || fail "left in the prefix: $(find "$QUORIX_PREFIX")"
snapshot >"$work/after"
grep -v -e '\./\.local/share/quorix ' -e '\./\.local/share/quorix/Palettes' "$work/after" >"$work/after-outside" || true
diff "$work/before" "$work/after-outside" >"$work/diff.out" || fail "the home folder changed"
[ "$(find "$data" | sort)" = "$(printf '%s\n' "$data" "$data/Palettes" "$data/Palettes/mine.pal")" ] ||
    fail "the data folder holds: $(find "$data")"
rm -r "$data"

# --- removal of the files the user added too -----------------------------------------------------
install_quorix
mkdir -p "$data/Palettes"
echo 'mine' >"$data/Palettes/mine.pal"
uninstall --yes --remove-added "$log"
[ "$status" -eq 0 ] || fail "uninstall --remove-added failed ($status)"
grep -qxF "Removed $data/Palettes/mine.pal (you added it)" "$work/uninstall.out" || fail "the added file is not reported removed"
snapshot >"$work/after"
diff "$work/before" "$work/after" >"$work/diff.out" || fail "the home folder is not as it was"

# --- a read-only file -----------------------------------------------------------------------------
install_quorix
chmod a-w "$data/modes.txt"
uninstall --yes "$log"
[ "$status" -eq 1 ] || fail "a read-only file did not fail the run ($status)"
grep -qxF "Not removed: $data/modes.txt (it is read-only)" "$work/uninstall.err" || fail "the read-only file is not reported"
grep -qxF "Quorix is not wholly removed (not removed or refused: 1)." "$work/uninstall.err" || fail "no failure summary"
grep -q "Quorix is removed" "$work/uninstall.out" && fail "the run says it is complete"
[ -f "$data/modes.txt" ] || fail "the read-only file went"
chmod u+w "$data/modes.txt"
rm -r "$data"
snapshot >"$work/after"
diff "$work/before" "$work/after" >"$work/diff.out" || fail "the rest of the installation is not gone"

# --- hostile logs: nothing outside is touched, each entry refused --------------------------------
mkdir -p "$data" "$work/outside"
echo 'secret' >"$work/outside/secret"
ln -s "$work/outside" "$data/escape"
long=/$(head -c 5000 /dev/zero | tr '\0' 'x')
{
    echo 'dirw:/'
    echo "dirw:$HOME"
    echo "dirw:$data/escape"
    echo "file:$data/escape/secret"
    echo 'file:../../etc/passwd'
    echo "file:$data/../../../../../../etc/passwd"
    echo "file:$long"
    echo 'key:HKLM\'
} >"$work/hostile.log"
snapshot >"$work/hostile-before"
uninstall --yes "$work/hostile.log"
[ "$status" -eq 1 ] || fail "a hostile log did not fail ($status)"
[ "$(grep -c '^Refused: ' "$work/uninstall.err")" -eq 8 ] || fail "not every hostile entry is refused"
[ ! -s "$work/uninstall.out" ] || fail "a hostile log removed something"
[ -f "$work/outside/secret" ] && [ -f /etc/passwd ] || fail "something outside went"
snapshot >"$work/after"
diff "$work/hostile-before" "$work/after" >"$work/diff.out" || fail "a hostile log changed the home folder"

# --- damaged and missing logs: nothing changes, and the reason is given -----------------------------
echo 'x' >"$data/config.txt"
printf 'file:%s\n\0\x89PNG\r\n' "$data/config.txt" >"$work/binary.log"
uninstall --yes "$work/binary.log"
[ "$status" -eq 1 ] && grep -q 'holds binary data' "$work/uninstall.err" || fail "binary log: $status"
uninstall --yes "$work/missing.log"
[ "$status" -eq 1 ] && grep -q 'does not exist' "$work/uninstall.err" || fail "missing log: $status"
[ -f "$data/config.txt" ] || fail "a damaged log removed a file"
uninstall --yes
[ "$status" -eq 2 ] || fail "--yes without a log accepted"
echo "uninstall: ok"
