#!/usr/bin/env bash
# Whole-command benchmark: `qxconvert big.ppm out.ppm` on a 6000 x 4000 photograph-sized pixel map
# (72 MB of samples), side by side in one run with a plain copy of the file, netpbm's `pamtopnm`
# and Pillow (open and save); then the same for a 24-bit BMP of the same picture with
# `qxconvert big.bmp out.bmp`. A format this simple measures the load and save path itself. The
# PPM is written raw (Rawbits 1), as the peers write it.
# Usage: bench/qxconvert_ppm.sh [BUILD_DIR]
#   BUILD_DIR holds a Release build of qxconvert and qxinstall (default build-release, configured
#   and built when missing).
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source/build-release}
. "$source/bench/qxconvert_common.bash"
command -v pamtopnm >/dev/null || { echo "netpbm is not installed (bench/setup.sh)"; exit 1; }

# Detail in every row, as a photograph has; the BMP holds the same picture.
"$python" - "$work/big.ppm" "$work/big.bmp" <<'PY'
import struct, sys
width, height = 6000, 4000
row = bytes((x * 7 + (x >> 3)) & 255 for x in range(width * 3))
rows = [row[y % 3:] + row[:y % 3] for y in range(3)]
with open(sys.argv[1], "wb") as out:
    out.write(b"P6\n%d %d\n255\n" % (width, height))
    for y in range(height):
        out.write(rows[y % 3])
with open(sys.argv[2], "wb") as out:
    size = width * 3 * height
    out.write(b"BM" + struct.pack("<IHHI", 54 + size, 0, 0, 54))
    out.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, size, 2835, 2835, 0, 0))
    for y in range(height):
        out.write(rows[y % 3])
PY

hyperfine --warmup 1 --runs "${RUNS:-7}" --export-json "$work/ppm.json" --export-markdown "$work/ppm.md" \
    -n "copy" "cp $work/big.ppm $work/copy.ppm" \
    -n "qxconvert" "$build/qxconvert --set PBM.Rawbits=1 $work/big.ppm $work/out-qx.ppm" \
    -n "pamtopnm" "pamtopnm $work/big.ppm > $work/out-netpbm.ppm" \
    -n "Pillow" "$python -c 'from PIL import Image; Image.open(\"$work/big.ppm\").save(\"$work/out-pil.ppm\")'"
hyperfine --warmup 1 --runs "${RUNS:-7}" --export-json "$work/bmp.json" --export-markdown "$work/bmp.md" \
    -n "copy" "cp $work/big.bmp $work/copy.bmp" \
    -n "qxconvert" "$build/qxconvert $work/big.bmp $work/out-qx.bmp"
echo
cat "$work/ppm.md" "$work/bmp.md"

# Medians and the ratios the targets name.
"$python" - "$work/ppm.json" "$work/bmp.json" <<'PY'
import json, sys
for path, label in zip(sys.argv[1:], ("PPM to PPM", "BMP to BMP")):
    medians = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
    qx = medians["qxconvert"]
    line = "%s: qxconvert %.3f s, copy %.3f s, %.2fx the copy" % (label, qx, medians["copy"], qx / medians["copy"])
    for peer in ("pamtopnm", "Pillow"):
        if peer in medians:
            line += "; %s %.3f s (qxconvert %.2fx faster)" % (peer, medians[peer], medians[peer] / qx)
    print(line)
PY

# The pixels written are the peers' pixels (the headers may differ in their white space).
for peer in netpbm pil; do
    cmp -s <(tail -c 72000000 "$work/out-qx.ppm") <(tail -c 72000000 "$work/out-$peer.ppm") \
        || { echo "FAIL: qxconvert's pixels differ from out-$peer.ppm"; exit 1; }
done
cmp -s <(tail -c 72000000 "$work/out-qx.bmp") <(tail -c 72000000 "$work/big.bmp") \
    || { echo "FAIL: qxconvert's BMP pixels differ from the source"; exit 1; }
echo "pixels agree with netpbm, Pillow and the source"
