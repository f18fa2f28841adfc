#!/usr/bin/env bash
# Whole-command benchmark of the format change on a 6000 x 4000 24-bit photograph (a BMP file in,
# a BMP file out), side by side in one run with the peers, printing qxconvert's time over each
# peer's:
#   256 colours, optimal palette, error diffusion:
#     qxconvert --do format:depth=8,palette=optimal,dither=fs
#     GraphicsMagick: gm convert -dither -colors 256
#     Pillow: quantize(256, dither=Floyd-Steinberg)
#   1 bit, error diffusion:
#     qxconvert --do format:depth=1,dither=fs
#     Pillow: convert('1')
#     GraphicsMagick: gm convert -monochrome
# Usage: bench/qxconvert_format.sh [BUILD_DIR]
#   BUILD_DIR holds a Release build of qxconvert and qxinstall (default build-release, configured
#   and built when missing). RUNS sets the number of timed runs of each command (default 5).
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source/build-release}
command -v gm >/dev/null || { echo "GraphicsMagick is not installed (bench/setup.sh)"; exit 1; }
. "$source/bench/qxconvert_common.bash"

# A photograph: smooth gradients with grain, so that it has many thousands of colours.
"$python" - "$work/photo.bmp" <<'PY'
import sys
from PIL import Image, ImageFilter
small = Image.radial_gradient("L").resize((600, 400))
red = small
green = Image.linear_gradient("L").rotate(90).resize((600, 400))
blue = Image.effect_noise((600, 400), 60).filter(ImageFilter.GaussianBlur(3))
picture = Image.merge("RGB", (red, green, blue)).resize((6000, 4000), Image.BICUBIC)
grain = Image.effect_noise((6000, 4000), 12).convert("RGB")
Image.blend(picture, grain, 0.15).save(sys.argv[1])
PY

pil() { echo "$python -c 'from PIL import Image; $1'"; }
runs=${RUNS:-5}
hyperfine --warmup 1 --runs "$runs" --export-json "$work/colours.json" \
    -n "qxconvert" "$build/qxconvert --do format:depth=8,palette=optimal,dither=fs $work/photo.bmp $work/qx256.bmp" \
    -n "GraphicsMagick" "gm convert $work/photo.bmp -dither -colors 256 $work/gm256.bmp" \
    -n "Pillow" "$(pil "Image.open(\"$work/photo.bmp\").quantize(256, dither=Image.Dither.FLOYDSTEINBERG).save(\"$work/pil256.bmp\")")"
hyperfine --warmup 1 --runs "$runs" --export-json "$work/bits.json" \
    -n "qxconvert" "$build/qxconvert --do format:depth=1,dither=fs $work/photo.bmp $work/qx1.bmp" \
    -n "Pillow" "$(pil "Image.open(\"$work/photo.bmp\").convert(\"1\").save(\"$work/pil1.bmp\")")" \
    -n "GraphicsMagick" "gm convert $work/photo.bmp -monochrome $work/gm1.bmp"

# Medians of the elapsed times, and qxconvert's over each peer's; the processor time (user and
# system, mean) beside them, which other work on a busy machine disturbs less.
"$python" - "$work/colours.json" "$work/bits.json" <<'PY'
import json, sys
for title, path in zip(("256 colours, optimal palette, error diffusion", "1 bit, error diffusion"), sys.argv[1:]):
    results = {r["command"]: (r["median"], r["user"] + r["system"]) for r in json.load(open(path))["results"]}
    ours, ours_cpu = results.pop("qxconvert")
    print(f"{title}: qxconvert {ours:.3f} s elapsed (median), {ours_cpu:.3f} s processor")
    for peer, (seconds, cpu) in results.items():
        print(f"    {peer:15s} {seconds:7.3f} s elapsed  qxconvert / {peer} = {ours / seconds:.2f}"
              f"   {cpu:7.3f} s processor  ratio {ours_cpu / cpu:.2f}")
PY
for file in qx256 gm256 pil256 qx1 pil1; do identify -format "$file: %wx%h %k colours\n" "$work/$file.bmp"; done
