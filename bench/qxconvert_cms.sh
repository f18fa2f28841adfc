#!/usr/bin/env bash
# Whole-command benchmark of a colour-profile conversion, side by side in one run: a 6000 x 4000
# 24-bit uncompressed TIFF from sRGB to an Adobe RGB (1998)-compatible profile, perceptual, by
# qxconvert (--do profile:assign then profile:convert), Little CMS's own tificc, libvips
# (`vips icc_transform`, two threads) and ImageMagick (`convert -profile -profile`), printing the
# ratios of elapsed and of processor time. The goal is qxconvert at or below 0.40 s.
# Also reports how far qxconvert's pixels lie from tificc's (tificc's own precalculated path rounds
# differently; the engine's exact figures, transicc's, are the ones qxconvert gives).
# Usage: bench/qxconvert_cms.sh [BUILD_DIR]   (RUNS=N sets hyperfine's runs, default 5)
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source/build-release}
source "$source/bench/qxconvert_common.bash"
for tool in tificc vips /usr/bin/convert; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (bench/setup.sh)"; exit 1; }
done
profiles=/usr/share/color/icc/ghostscript
[ -f "$profiles/a98.icc" ] || { echo "no profiles in $profiles (libgs-common)"; exit 1; }
export VIPS_CONCURRENCY=2
mkdir -p "$work/icc"
cp "$profiles/srgb.icc" "$profiles/a98.icc" "$work/icc/"
export QUORIX_ICC_PATH=$work/icc

"$python" - "$work/photo.ppm" <<'PY'
import sys
width, height = 6000, 4000
stride = width * 3
base = bytes((x * 7 + (x >> 3)) & 255 for x in range(stride + 64))
with open(sys.argv[1], "wb") as ppm:
    ppm.write(b"P6\n%d %d\n255\n" % (width, height))
    for y in range(height):
        shift = (y * 5) % 61
        ppm.write(base[shift:shift + stride])
PY
/usr/bin/convert "$work/photo.ppm" -compress none "$work/photo.tif"
rm "$work/photo.ppm"

echo "== 6000 x 4000 24-bit TIFF, sRGB to Adobe RGB (1998)-compatible, perceptual"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/cms.json" \
    -n "qxconvert" "$build/qxconvert --do profile:assign=srgb.icc --do profile:convert=a98.icc,intent=perceptual $work/photo.tif $work/qx.tif" \
    -n "tificc" "tificc -i$profiles/srgb.icc -o$profiles/a98.icc -t0 $work/photo.tif $work/tificc.tif" \
    -n "vips" "vips icc_transform $work/photo.tif $work/vips.tif $profiles/a98.icc --input-profile $profiles/srgb.icc --intent perceptual" \
    -n "ImageMagick" "/usr/bin/convert $work/photo.tif -profile $profiles/srgb.icc -profile $profiles/a98.icc $work/im.tif"
"$python" - "$work/cms.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
qx = results["qxconvert"]
cpu = lambda r: r["user"] + r["system"]
for name, r in results.items():
    if name != "qxconvert":
        print("  qxconvert / %-12s elapsed %.2f (%.3f s / %.3f s), processor %.2f (%.3f s / %.3f s)"
              % (name, qx["median"] / r["median"], qx["median"], r["median"], cpu(qx) / cpu(r), cpu(qx), cpu(r)))
print("  goal: qxconvert median %.3f s %s 0.40 s" % (qx["median"], "<=" if qx["median"] <= 0.40 else ">"))
PY
# The same pixels as tificc's (compared as raw RGB).
/usr/bin/convert "$work/qx.tif" -alpha off -depth 8 "rgb:$work/qx.rgb"
/usr/bin/convert "$work/tificc.tif" -alpha off -depth 8 "rgb:$work/tificc.rgb"
"$python" - "$work/qx.rgb" "$work/tificc.rgb" <<'PY'
import sys
a, b = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
worst = max(abs(x - y) for x, y in zip(a[::97], b[::97])) if len(a) == len(b) else 999
print("  largest difference from tificc (every 97th byte): %d" % worst)
PY
