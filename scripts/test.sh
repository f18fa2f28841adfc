#!/bin/sh
# Sets up, builds and runs every Quorix test (with AddressSanitizer and UndefinedBehaviorSanitizer).
# Usage: scripts/test.sh [ctest arguments...]
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD=${QX_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_WERROR=ON -DQX_TESTS=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
rm -rf "$BUILD/test-tmp"
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
