#!/usr/bin/env bash
# Whole-command benchmark of resizing with Lanczos, side by side in one run with libvips
# (`vips resize`, two threads), ImageMagick (`convert -filter Lanczos -resize`) and GraphicsMagick
# (`gm convert`, the same options), printing the ratios of elapsed and of processor time (the latter
# is steadier on a busy machine). Debian's ImageMagick policy caps its pixel cache (disk 1 GiB,
# 16K pixels a side), so it runs only where it can: the shrink.
#   1. a 6000 x 4000 24-bit photo down to 1500 x 1000;
#   2. the same photo up to 12000 x 8000;
#   3. larger than memory: 30000 x 20000 (1.8 GB) down to 3000 x 2000 with MaxMemory 256 MB,
#      once each under /usr/bin/time, with the peak resident sets; the bars are Quorix at most
#      300 MB and at most twice the libvips time;
#   4. 16000 x 16000 down to 1600 x 1600 with MaxMemory 64 MB: Quorix's peak under 160 MB.
# Quorix reads BMP files, libvips the same pixels as PPM (streamed: sequential access), ImageMagick and GraphicsMagick BMP.
# The peers filter differently (half-pixel offsets), so only times are compared, never pixels.
# Usage: bench/qxconvert_resize.sh [BUILD_DIR]
#   BUILD_DIR holds a Release build of qxconvert and qxinstall (default build-release, configured
#   and built when missing). RUNS=N sets hyperfine's runs (default 5); SMALL_ONLY=1 skips 3 and 4,
#   LARGE_ONLY=1 runs only them;
#   SCRAP=DIR puts the pictures and Quorix's scrap files there (default $TMPDIR or /tmp).
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source/build-release}
if [ ! -x "$build/qxconvert" ] || [ ! -x "$build/qxinstall" ]; then
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF >/dev/null
    cmake --build "$build" -j 2 -t qxconvert qxinstall
fi
for tool in hyperfine vips /usr/bin/convert gm /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (bench/setup.sh)"; exit 1; }
done
python=/usr/bin/python3

work=$(mktemp -d "${SCRAP:-${TMPDIR:-/tmp}}/qxconvert-resize.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache QUORIX_REGISTRY=$work/registry
"$build/qxinstall" --quiet "$source/resources/data"
mkdir -p "$work/scrap"
export VIPS_CONCURRENCY=2
qx="$build/qxconvert --set MAIN.ScrapPath=$work/scrap"

# make_pictures WIDTH HEIGHT NAME: NAME.bmp (bottom-up BGR) and NAME.ppm (top-down RGB) holding
# the same pixels, with detail in every row.
make_pictures() {
    "$python" - "$1" "$2" "$work/$3" <<'PY'
import struct, sys
width, height, name = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
stride = width * 3  # a multiple of 4 for the sizes used here
base = bytes((x * 7 + (x >> 3)) & 255 for x in range(stride + 64))
with open(name + ".bmp", "wb") as bmp, open(name + ".ppm", "wb") as ppm:
    size = stride * height
    bmp.write(b"BM" + struct.pack("<IHHI", 54 + size, 0, 0, 54))
    bmp.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, size, 2835, 2835, 0, 0))
    bmp.truncate(54 + size)
    ppm.write(b"P6\n%d %d\n255\n" % (width, height))
    for y in range(height):
        shift = (y * 5) % 61
        bgr = base[shift:shift + stride]
        rgb = bytearray(bgr)
        rgb[0::3], rgb[2::3] = bgr[2::3], bgr[0::3]
        ppm.write(rgb)
        bmp.seek(54 + (height - 1 - y) * stride)
        bmp.write(bgr)
PY
}

# ratios JSON: Quorix's median elapsed and processor time over each peer's.
ratios() {
    "$python" - "$1" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
qx = results["qxconvert"]
cpu = lambda r: r["user"] + r["system"]
for name, r in results.items():
    if name == "qxconvert":
        continue
    print("  qxconvert / %-12s elapsed %.2f (%.3f s / %.3f s), processor %.2f (%.3f s / %.3f s)"
          % (name, qx["median"] / r["median"], qx["median"], r["median"], cpu(qx) / cpu(r), cpu(qx), cpu(r)))
PY
}

if [ "${LARGE_ONLY:-0}" != 1 ]; then
make_pictures 6000 4000 photo
echo "== 6000 x 4000 down to 1500 x 1000, Lanczos"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/down.json" \
    -n "qxconvert" "$qx --do resize:width=1500,height=1000,filter=lanczos $work/photo.bmp $work/down-qx.bmp" \
    -n "vips" "vips resize $work/photo.ppm $work/down-vips.ppm 0.25 --kernel lanczos3" \
    -n "ImageMagick" "/usr/bin/convert $work/photo.bmp -filter Lanczos -resize 1500x1000! $work/down-im.bmp" \
    -n "GraphicsMagick" "gm convert $work/photo.bmp -filter Lanczos -resize 1500x1000! $work/down-gm.bmp"
ratios "$work/down.json"

echo "== 6000 x 4000 up to 12000 x 8000, Lanczos"
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/up.json" \
    -n "qxconvert" "$qx --do resize:percent=200,filter=lanczos $work/photo.bmp $work/up-qx.bmp" \
    -n "vips" "vips resize $work/photo.ppm $work/up-vips.ppm 2 --kernel lanczos3" \
    -n "GraphicsMagick" "gm convert $work/photo.bmp -filter Lanczos -resize 12000x8000! $work/up-gm.bmp"
ratios "$work/up.json"
rm -f "$work"/up-* "$work"/down-* "$work"/photo.*
fi
[ "${SMALL_ONLY:-0}" = 1 ] && exit 0

# measure NAME COMMAND...: one run under /usr/bin/time; prints and records elapsed, processor
# time and peak resident set.
measure() {
    local name=$1
    shift
    /usr/bin/time -f "%e %U %S %M" -o "$work/time-$name" "$@" >/dev/null
    read -r elapsed user system peak <"$work/time-$name"
    printf '  %-12s %7.2f s elapsed %7.2f s processor %6d MB peak\n' "$name" "$elapsed" \
        "$(awk "BEGIN{print $user + $system}")" $((peak / 1024))
}
value() { cut -d' ' -f"$2" "$work/time-$1"; }
verdict=0

make_pictures 30000 20000 huge
echo "== 30000 x 20000 (1.8 GB) down to 3000 x 2000, Lanczos, MaxMemory 256 MB"
measure qxconvert $qx --set MAIN.MaxMemory=268435456 --do resize:width=3000,height=2000,filter=lanczos \
    "$work/huge.bmp" "$work/huge-qx.bmp"
measure vips vips resize "$work/huge.ppm[access=sequential]" "$work/huge-vips.ppm" 0.1 --kernel lanczos3
"$python" - "$(value qxconvert 1)" "$(value vips 1)" <<'PY'
import sys
qx, vips = map(float, sys.argv[1:])
print("  qxconvert / vips elapsed %.2f" % (qx / vips))
PY
peak=$(($(value qxconvert 4) / 1024))
[ "$peak" -le 300 ] || { echo "  FAIL: Quorix's peak $peak MB is over 300 MB"; verdict=1; }
"$python" -c "import sys; sys.exit(float(sys.argv[1]) > 2 * float(sys.argv[2]))" "$(value qxconvert 1)" "$(value vips 1)" \
    || { echo "  FAIL: Quorix took more than twice the libvips time"; verdict=1; }
rm -f "$work"/huge*

make_pictures 16000 16000 square
rm -f "$work/square.ppm"
echo "== 16000 x 16000 down to 1600 x 1600, Lanczos, MaxMemory 64 MB"
measure qxconvert $qx --set MAIN.MaxMemory=67108864 --do resize:width=1600,height=1600,filter=lanczos \
    "$work/square.bmp" "$work/square-qx.bmp"
peak=$(($(value qxconvert 4) / 1024))
[ "$peak" -lt 160 ] || { echo "  FAIL: Quorix's peak $peak MB is not under 160 MB"; verdict=1; }
exit $verdict
