#!/usr/bin/env bash
# Whole-command benchmark of the PNG, JPEG and TIFF readers and writers: qxconvert converting a
# 6000 x 4000 24-bit photograph-like picture file to file, side by side in one run with Pillow,
# ImageMagick, netpbm and libvips doing the same, printing each peer's time and the ratio
# qxconvert / peer (below 1: qxconvert is faster), in wall time and in processor time.
#   PNG to PNG at the default zlib level (and the output sizes against Pillow's)
#   JPEG q90 to JPEG q90
#   TIFF to TIFF, uncompressed and LZW
# Usage: bench/qxconvert_formats.sh [BUILD_DIR] [CASE...]   (cases: png jpeg tiff tiff-lzw)
#   BUILD_DIR holds a Release build of qxconvert and qxinstall (default build-release, configured
#   and built when missing). RUNS sets hyperfine's runs (default 5). bench/setup.sh installs the peers.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source/build-release}
shift || true
cases=("$@")
[ ${#cases[@]} = 0 ] && cases=(png jpeg tiff tiff-lzw)
if [ ! -x "$build/qxconvert" ] || [ ! -x "$build/qxinstall" ]; then
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF >/dev/null
    cmake --build "$build" -j 2 -t qxconvert qxinstall
fi
for tool in hyperfine vips convert pnmtojpeg pnmtopng; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed (bench/setup.sh)"; exit 1; }
done
python=/usr/bin/python3  # Debian's, with python3-pil
"$python" -c "import PIL" 2>/dev/null || { echo "Pillow is not installed (bench/setup.sh)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qxconvert-formats.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache QUORIX_REGISTRY=$work/registry
"$build/qxinstall" --quiet "$source/resources/data"
qx=$build/qxconvert

# A photograph-like picture: a fractal landscape of soft colour with fine grain on top, which
# compresses about as a photograph does.
echo "making the 6000 x 4000 picture..."
convert -size 1500x1000 -seed 19 plasma:fractal -blur 0x2 -resize 6000x4000! -seed 7 -attenuate 0.4 +noise Gaussian \
    -depth 8 -type TrueColor "$work/photo.ppm"
convert "$work/photo.ppm" "$work/in.png"
convert "$work/photo.ppm" -quality 90 "$work/in.jpg"
convert "$work/photo.ppm" -compress None "$work/in.tif"
convert "$work/photo.ppm" -compress LZW "$work/in-lzw.tif"

pil() { echo "$python -c \"from PIL import Image; Image.open('$1').save('$2'${3:-})\""; }

run_case() {
    local name=$1
    shift
    echo
    echo "== $name"
    hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/$name.json" "$@" >/dev/null
    "$python" - "$work/$name.json" <<'PY'
import json, statistics, sys
results = json.load(open(sys.argv[1]))["results"]
ours = next(r for r in results if r["command"] == "qxconvert")
mine = statistics.median(ours["times"])
# Processor time (user + system, hyperfine's means) as well: on a busy machine a pipeline that
# sleeps on its pipes is scheduled differently from one busy process, and wall times drift apart.
cpu = lambda r: r["user"] + r["system"]
for r in results:
    median = statistics.median(r["times"])
    ratio = "" if r is ours else "   qxconvert / %s = %.2f (processor %.2f)" % (r["command"], mine / median, cpu(ours) / cpu(r))
    print("  %-12s median %6.3f s (min %6.3f, processor %6.3f s)%s" % (r["command"], median, min(r["times"]), cpu(r), ratio))
PY
}

for case in "${cases[@]}"; do
    case $case in
    png)
        run_case png \
            -n qxconvert "$qx $work/in.png $work/qx.png" \
            -n Pillow "$(pil "$work/in.png" "$work/pil.png")" \
            -n ImageMagick "convert $work/in.png $work/im.png" \
            -n netpbm "pngtopam $work/in.png | pnmtopng > $work/netpbm.png" \
            -n libvips "vips copy $work/in.png $work/vips.png"
        for peer in pil im netpbm vips; do
            "$python" -c "import sys, os; a, b = os.path.getsize(sys.argv[1]), os.path.getsize(sys.argv[2]); print('  size: qxconvert %d bytes, %s %d bytes, ratio %.3f' % (a, sys.argv[3], b, a / b))" \
                "$work/qx.png" "$work/$peer.png" "$peer"
        done
        cmp -s <(convert "$work/qx.png" rgb:-) <(convert "$work/in.png" rgb:-) || { echo "FAIL: the PNG's pixels changed"; exit 1; }
        ;;
    jpeg)
        run_case jpeg \
            -n qxconvert "$qx --set JPEG.Quality=90 $work/in.jpg $work/qx.jpg" \
            -n netpbm "jpegtopnm $work/in.jpg 2>/dev/null | pnmtojpeg --quality=90 > $work/netpbm.jpg" \
            -n ImageMagick "convert $work/in.jpg -quality 90 $work/im.jpg" \
            -n Pillow "$(pil "$work/in.jpg" "$work/pil.jpg" ", quality=90")" \
            -n libvips "vips copy $work/in.jpg $work/vips.jpg[Q=90]"
        ;;
    tiff)
        run_case tiff \
            -n qxconvert "$qx --set TIFF.Colour=None $work/in.tif $work/qx.tif" \
            -n libvips "vips copy $work/in.tif $work/vips.tif" \
            -n ImageMagick "convert $work/in.tif -compress None $work/im.tif" \
            -n Pillow "$(pil "$work/in.tif" "$work/pil.tif")"
        cmp -s <(convert "$work/qx.tif" rgb:-) <(convert "$work/in.tif" rgb:-) || { echo "FAIL: the TIFF's pixels changed"; exit 1; }
        ;;
    tiff-lzw)
        run_case tiff-lzw \
            -n qxconvert "$qx --set TIFF.Colour=LZW $work/in-lzw.tif $work/qx-lzw.tif" \
            -n libvips "vips copy $work/in-lzw.tif $work/vips-lzw.tif[compression=lzw]" \
            -n ImageMagick "convert $work/in-lzw.tif -compress LZW $work/im-lzw.tif" \
            -n Pillow "$(pil "$work/in-lzw.tif" "$work/pil-lzw.tif" ", compression='tiff_lzw'")"
        ;;
    *) echo "unknown case $case"; exit 2 ;;
    esac
done
