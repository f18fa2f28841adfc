#!/bin/sh
# Sets up, builds, installs (for this user) and runs Quorix. Arguments go to the program.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
prefix=$(scripts/install.sh build)
exec "$prefix/bin/quorix" "$@"
