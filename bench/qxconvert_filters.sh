#!/usr/bin/env bash
# Whole-command benchmark of the Filter menu's median, 5 x 5 box (the Box5 filter of Filters.txt)
# and Equalise on a 6000 x 4000 24-bit picture, side by side in one run with libvips (two threads),
# netpbm and ImageMagick. Every command reads and writes an uncompressed TIFF (netpbm a PPM), so
# the load and save alone are timed as well and taken off each step.
# Prints the elapsed time of each command, the step alone, and the ratios of ours over the peers.
# Usage: [RUNS=N] [MAGICK=0] bench/qxconvert_filters.sh [BUILD_DIR]
#   MAGICK=0 leaves ImageMagick's median out (minutes a run on a busy machine).
#   BUILD_DIR holds a Release build of qxconvert and qxinstall (default build-release, configured
#   and built when missing).
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source/build-release}
if [ ! -x "$build/qxconvert" ] || [ ! -x "$build/qxinstall" ]; then
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF >/dev/null
    cmake --build "$build" -j 2 -t qxconvert qxinstall
fi
for tool in hyperfine vips pgmmedian; do
    command -v $tool >/dev/null || { echo "$tool is not installed (bench/setup.sh)"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/qxconvert-filters.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache QUORIX_REGISTRY=$work/registry
"$build/qxinstall" --quiet "$source/resources/data"
/usr/bin/convert -size 6000x4000 plasma:fractal -seed 7 -type truecolor -compress none "$work/big.tif"
/usr/bin/convert "$work/big.tif" -depth 8 "$work/big.ppm"
# netpbm's median works on grey pictures: one process per channel, then the channels put together.
cat >"$work/netpbm_median.sh" <<NETPBM
for c in 0 1 2; do
    pamchannel -infile $work/big.ppm -tupletype GRAYSCALE \$c | pamtopnm | pgmmedian -width 3 -height 3 >$work/c\$c.pgm &
done
wait
rgb3toppm $work/c0.pgm $work/c1.pgm $work/c2.pgm >$work/nm.ppm
NETPBM
# The box as libvips takes it: 25 ones, scale 25.
printf '5 5 25 0\n1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n' >"$work/box.mat"

magick_median=()
[ "${MAGICK:-1}" = 0 ] || magick_median=(-n "ImageMagick median" "/usr/bin/convert $work/big.tif -median 3 $work/im.tif")
qx="$build/qxconvert"
tif="$work/big.tif"
export VIPS_CONCURRENCY=2
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/results.json" \
    -n "load+save" "$qx $tif $work/plain.tif" \
    -n "vips load+save" "vips copy $tif $work/vplain.tif" \
    -n "median" "$qx --do median $tif $work/m.tif" \
    -n "vips rank 3x3 median" "vips rank $tif $work/vm.tif 3 3 4" \
    -n "netpbm median" "sh $work/netpbm_median.sh" \
    ${magick_median[@]+"${magick_median[@]}"} \
    -n "box5" "$qx --do user:name=Box5 $tif $work/b.tif" \
    -n "vips conv box5" "vips conv $tif $work/vb.tif $work/box.mat --precision integer" \
    -n "equalise" "$qx --do equalise:bins=256 $tif $work/e.tif" \
    -n "vips hist_equal" "vips hist_equal $tif $work/ve.tif"

python3 - "$work/results.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
def median(name): return results[name]["median"]
# Processor time (user + system): what a loaded machine distorts least.
def cpu(name): return results[name]["user"] + results[name]["system"]
ours = {"load+save", "median", "box5", "equalise"}
print(f"\n{'command':26} {'median s':>9} {'step alone s':>13} {'cpu s':>7} {'cpu alone s':>12}")
for name in results:
    base = "load+save" if name in ours else ("vips load+save" if name.startswith("vips") else None)
    alone = f"{median(name) - median(base):13.3f}" if base and name != base else f"{'':>13}"
    cpu_alone = f"{cpu(name) - cpu(base):12.3f}" if base and name != base else f"{'':>12}"
    print(f"{name:26} {median(name):9.3f} {alone} {cpu(name):7.3f} {cpu_alone}")
def ratio(a, b, base_a="load+save", base_b="vips load+save"):
    whole = median(a) / median(b)
    alone = (median(a) - median(base_a)) / max(median(b) - median(base_b), 1e-3)
    cpu_alone = (cpu(a) - cpu(base_a)) / max(cpu(b) - cpu(base_b), 1e-3)
    print(f"{a} / {b}: whole command {whole:.2f}, step alone {alone:.2f}, processor time of the step {cpu_alone:.2f}")
print()
ratio("median", "vips rank 3x3 median")
for peer in [p for p in ("netpbm median", "ImageMagick median") if p in results]:
    print(f"median / {peer}: whole command {median('median') / median(peer):.2f}, processor {cpu('median') / cpu(peer):.2f}")
ratio("box5", "vips conv box5")
ratio("equalise", "vips hist_equal")
PY
