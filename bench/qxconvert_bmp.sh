#!/usr/bin/env bash
# Whole-command benchmark: `qxconvert big.bmp out.bmp` on a 6000 x 4000 24-bit bitmap, side by side
# in one run with ImageMagick (`convert big.bmp out.bmp`), Pillow (open and save) and a plain copy
# of the file.
# Usage: bench/qxconvert_bmp.sh [BUILD_DIR]
#   BUILD_DIR holds a Release build of qxconvert and qxinstall (default build-release, configured
#   and built when missing).
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source/build-release}
. "$source/bench/qxconvert_common.bash"

# A picture with detail in every row: a 6000 x 4000 true-colour bitmap, 72 MB of pixels.
"$python" - "$work/big.bmp" <<'PY'
import struct, sys
width, height = 6000, 4000
row = bytes((x * 7 + (x >> 3)) & 255 for x in range(width * 3))
with open(sys.argv[1], "wb") as out:
    size = width * 3 * height
    out.write(b"BM" + struct.pack("<IHHI", 54 + size, 0, 0, 54))
    out.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, size, 2835, 2835, 0, 0))
    for y in range(height):
        out.write(row[y % 3:] + row[:y % 3])
PY

hyperfine --warmup 1 --runs "${RUNS:-7}" --export-markdown "$work/results.md" \
    -n "copy" "cp $work/big.bmp $work/copy.bmp" \
    -n "qxconvert" "$build/qxconvert $work/big.bmp $work/out-qx.bmp" \
    -n "ImageMagick" "/usr/bin/convert $work/big.bmp $work/out-im.bmp" \
    -n "Pillow" "$python -c 'from PIL import Image; Image.open(\"$work/big.bmp\").save(\"$work/out-pil.bmp\")'"
echo
cat "$work/results.md"

# The pixels written agree with both peers (the headers differ in their optional fields).
for peer in im pil; do
    cmp -s <(tail -c 72000000 "$work/out-qx.bmp") <(tail -c 72000000 "$work/out-$peer.bmp") \
        || { echo "FAIL: qxconvert's pixels differ from out-$peer.bmp"; exit 1; }
done
echo "pixels agree with ImageMagick and Pillow"
