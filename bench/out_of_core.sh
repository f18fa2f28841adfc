#!/bin/sh
# Out-of-core traffic of the memory manager against plain sequential file I/O of the same bytes in
# the same directory, run one after the other (each in its own process, so the peak resident sets
# are separate). "plain" moves the rows through one row buffer that stays in the processor's
# cache, "plain64" through 64 MB of row buffers, as the memory manager does.
# Usage: bench/out_of_core.sh BENCH_BUILD_DIR [SCRAP_DIR]
set -eu
BUILD=${1:?usage: out_of_core.sh BENCH_BUILD_DIR [SCRAP_DIR]}
DIR=${2:-${TMPDIR:-/tmp}/quorix-out-of-core}
PROGRAM="$BUILD/bench/qx_run_out_of_core"
mkdir -p "$DIR"
for round in 1 2; do
    echo "round $round"
    "$PROGRAM" plain "$DIR"
    "$PROGRAM" plain64 "$DIR"
    "$PROGRAM" image "$DIR"
done
rm -rf "$DIR"
