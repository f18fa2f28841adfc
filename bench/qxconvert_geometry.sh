#!/usr/bin/env bash
# Whole-command benchmark of the geometric and colour steps on a 6000 x 4000 24-bit bitmap, side by
# side in one run: qxconvert with no step (load and save alone), rotate by 13.5 degrees against
# libvips (two threads) and ImageMagick, a quarter turn, Invert, Grey Scale and a gamma curve.
# qxconvert gets a memory limit that holds the picture and its results, so that the steps are
# measured rather than the scrap file; libvips rotates its own format (converted beforehand, as its
# BMP reading goes through another library). Prints the elapsed and processor-time ratios of each
# step over the plain load and save, and of the rotation alone (less load and save) over libvips.
# Usage: bench/qxconvert_geometry.sh [BUILD_DIR]
#   BUILD_DIR holds a Release build of qxconvert and qxinstall (default build-release, configured
#   and built when missing).
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source/build-release}
if [ ! -x "$build/qxconvert" ] || [ ! -x "$build/qxinstall" ]; then
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF >/dev/null
    cmake --build "$build" -j 2 -t qxconvert qxinstall
fi
command -v hyperfine >/dev/null || { echo "hyperfine is not installed (bench/setup.sh)"; exit 1; }
command -v vips >/dev/null || { echo "libvips-tools is not installed (bench/setup.sh)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qxconvert-geometry.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache QUORIX_REGISTRY=$work/registry
"$build/qxinstall" --quiet "$source/resources/data"
/usr/bin/convert -size 6000x4000 plasma:fractal -seed 7 -type truecolor BMP3:"$work/big.bmp"

vips copy "$work/big.bmp" "$work/big.v"
qx="$build/qxconvert --set MAIN.MaxMemory=1073741824"
export VIPS_CONCURRENCY=2
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/results.json" \
    -n "load+save" "$qx $work/big.bmp $work/plain.bmp" \
    -n "rotate 13.5" "$qx --do rotate:angle=13.5 $work/big.bmp $work/rot.bmp" \
    -n "vips rotate 13.5" "vips rotate $work/big.v $work/vips.v 13.5" \
    -n "ImageMagick rotate 13.5" "/usr/bin/convert $work/big.bmp -rotate -13.5 $work/im.bmp" \
    -n "quarter turn" "$qx --do rotate:angle=90 $work/big.bmp $work/q.bmp" \
    -n "invert" "$qx --do invert $work/big.bmp $work/i.bmp" \
    -n "grey scale" "$qx --do greyscale $work/big.bmp $work/g.bmp" \
    -n "gamma curve" "$qx --do nonlinear:type=gamma,gamma=2.2 $work/big.bmp $work/c.bmp"

python3 - "$work/results.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
def median(name): return results[name]["median"]
def cpu(name): return results[name]["user"] + results[name]["system"]
base = "load+save"
print(f"\n{'step':26} {'median s':>9} {'cpu s':>7} {'-load+save s':>13}")
for name in results:
    print(f"{name:26} {median(name):9.3f} {cpu(name):7.3f} {median(name) - (median(base) if name.startswith(('rotate', 'quarter', 'invert', 'grey', 'gamma')) else 0):13.3f}")
print(f"\nrotate 13.5 less load+save / vips rotate 13.5: "
      f"elapsed {(median('rotate 13.5') - median(base)) / median('vips rotate 13.5'):.2f}, "
      f"processor {(cpu('rotate 13.5') - cpu(base)) / cpu('vips rotate 13.5'):.2f}")
print(f"rotate 13.5 / ImageMagick: elapsed {median('rotate 13.5') / median('ImageMagick rotate 13.5'):.2f}")
for step in ("quarter turn", "invert", "grey scale", "gamma curve"):
    print(f"{step} over load+save: elapsed {median(step) / median(base):.2f}, "
          f"step alone {median(step) - median(base):.3f} s")
PY
