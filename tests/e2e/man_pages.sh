#!/usr/bin/env bash
# The manual pages quorix(1) and qxconvert(1) are installed with the programs and render without
# a warning from man or troff.
# Usage: man_pages.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
command -v man >/dev/null || { echo "man missing"; exit 77; }

mkdir -p "${QUORIX_TEST_TMP:-/tmp}"
work=$(mktemp -d "${QUORIX_TEST_TMP:-/tmp}/man_pages.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A staged install (DESTDIR) puts the files in place without setting anything up for this user.
DESTDIR=$work/stage cmake --install "$build" --prefix /usr/local >/dev/null
pages=$work/stage/usr/local/share/man/man1
for page in quorix qxconvert; do
    [ -f "$pages/$page.1" ] || fail "$page.1 not installed"
    MANWIDTH=80 man --warnings -E UTF-8 -l "$pages/$page.1" >"$work/$page.txt" 2>"$work/$page.err" ||
        fail "$page.1 does not render: $(cat "$work/$page.err")"
    [ ! -s "$work/$page.err" ] || fail "$page.1 warns: $(cat "$work/$page.err")"
    grep -q "^NAME" "$work/$page.txt" || fail "$page.1 rendered without a NAME section"
    grep -q "^ *$page " "$work/$page.txt" || fail "$page.1 does not name $page"
done
echo "man pages: OK"
