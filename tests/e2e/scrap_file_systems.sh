#!/bin/bash
# Swapping onto a scrap directory on a full file system and on a read-only one: the memory
# manager's tests that need them run against small tmpfs mounts. Needs the right to mount;
# skipped (77) without it.
# Usage: scrap_file_systems.sh BUILD_DIR SOURCE_DIR
set -u
BUILD=$1
TESTS="$BUILD/tests/qx_test_app"
[ -x "$TESTS" ] || { echo "no $TESTS"; exit 77; }
ROOT=$(mktemp -d "${TMPDIR:-/tmp}/qx-scrapfs.XXXXXX")
FULL="$ROOT/full"
READONLY="$ROOT/readonly"
mkdir -p "$FULL" "$READONLY"
cleanup() {
    umount "$FULL" 2>/dev/null
    umount "$READONLY" 2>/dev/null
    rm -rf "$ROOT"
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=1m tmpfs "$FULL" 2>/dev/null; then
    echo "cannot mount a small file system here: skipped"
    exit 77
fi
if ! mount -t tmpfs -o ro,size=1m tmpfs "$READONLY" 2>/dev/null; then
    echo "cannot mount a read-only file system here: skipped"
    exit 77
fi
QX_FULL_SCRAP_DIR="$FULL" QX_READONLY_SCRAP_DIR="$READONLY" \
    "$TESTS" --gtest_filter='ImageTest.ScrapOnA*' --gtest_brief=0 2>&1 | tee "$ROOT/log"
status=${PIPESTATUS[0]}
if grep -q "SKIPPED" "$ROOT/log"; then
    echo "a file-system test skipped although its directory was given"
    exit 1
fi
exit "$status"
