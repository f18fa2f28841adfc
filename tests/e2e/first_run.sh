#!/usr/bin/env bash
# A user who never installed Quorix runs a copy installed for every user, or one in its build
# tree: the shipped data files are set up for them quietly and the programs work; a data folder
# that cannot be read stops them with an error naming the real path. qxconvert never needs a
# display or input.
# Usage: first_run.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/qxconvert" ] || { echo "qxconvert not built"; exit 77; }
command -v convert >/dev/null || { echo "ImageMagick missing"; exit 77; }

mkdir -p "${QUORIX_TEST_TMP:-/tmp}"
work=$(mktemp -d "${QUORIX_TEST_TMP:-/tmp}/first_run.XXXXXX")
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
convert -size 7x5 xc:orange "$work/in.bmp"

# Runs a program as a fresh user with home HOME: no registry, no display, no input.
as_user() {
    local home=$1
    shift
    env -i PATH=/usr/bin:/bin HOME="$home" ASAN_OPTIONS=detect_leaks=0 "$@" </dev/null
}

# Checks that the user with home HOME has their own copy of the data, registered and logged, and
# that the log lists nothing outside it (the programs belong to whoever installed them).
check_setup() {
    local home=$1 data=$1/.local/share/quorix
    cmp "$source/resources/data/config.txt" "$data/config.txt" || fail "$2: no config.txt copy"
    [ -f "$data/modes.txt" ] || fail "$2: no modes.txt copy"
    grep -qF "$data" "$home/.config/quorix/registry" || fail "$2: registry does not name $data"
    grep -qxF "file:$data/config.txt" "$data/install.log" || fail "$2: install log lacks config.txt"
    ! grep -q "/bin" "$data/install.log" || fail "$2: install log lists the programs"
}

# Converts and compares with ImageMagick; no output on either stream.
convert_as() {
    local home=$1 program=$2 what=$3
    as_user "$home" "$program" "$work/in.bmp" "$home/out.bmp" >"$work/out" 2>&1 || { cat "$work/out"; fail "$what: qxconvert failed"; }
    [ ! -s "$work/out" ] || fail "$what: first run was not quiet: $(cat "$work/out")"
    [ "$(compare -metric AE "$work/in.bmp" "$home/out.bmp" null: 2>&1)" = 0 ] || fail "$what: pixels differ"
}

# 1. The build tree: the source tree's data files.
mkdir "$work/builder"
convert_as "$work/builder" "$build/qxconvert" "build tree"
check_setup "$work/builder" "build tree"
# A second run uses what the first set up.
convert_as "$work/builder" "$build/qxconvert" "second run"

# 2. Installed for every user: share/quorix beside bin/.
mkdir -p "$work/prefix/bin" "$work/prefix/share" "$work/user"
ln "$build/qxconvert" "$work/prefix/bin/qxconvert" 2>/dev/null || cp "$build/qxconvert" "$work/prefix/bin/qxconvert"
cp -r "$source/resources/data" "$work/prefix/share/quorix"
convert_as "$work/user" "$work/prefix/bin/qxconvert" "installed"
check_setup "$work/user" "installed"

# 3. The data folder cannot be read: the error names the expanded path, nothing is written.
data=$work/user/.local/share/quorix
if [ "$(id -u)" = 0 ]; then
    # Permissions do not stop root: a file in the folder's place does.
    mv "$data" "$work/moved" && : >"$data"
else
    chmod 000 "$data"
fi
rm -f "$work/user/out.bmp"
if as_user "$work/user" "$work/prefix/bin/qxconvert" "$work/in.bmp" "$work/user/out.bmp" >"$work/out" 2>"$work/err"; then
    fail "unreadable data folder accepted"
fi
grep -qF "($data/config.txt)" "$work/err" || fail "error does not name $data/config.txt: $(cat "$work/err")"
! grep -q "HKEY" "$work/err" || fail "error names the registry reference: $(cat "$work/err")"
[ ! -e "$work/user/out.bmp" ] || fail "output written"

# 4. No shipped data anywhere: the error names where they were looked for.
mkdir -p "$work/bare/bin" "$work/nobody"
ln "$build/qxconvert" "$work/bare/bin/qxconvert" 2>/dev/null || cp "$build/qxconvert" "$work/bare/bin/qxconvert"
if as_user "$work/nobody" "$work/bare/bin/qxconvert" "$work/in.bmp" "$work/nobody/out.bmp" 2>"$work/err"; then
    fail "ran without data files"
fi
grep -qF "($work/bare/share/quorix/config.txt)" "$work/err" || fail "no shipped data: $(cat "$work/err")"
echo "first run: OK"
