#!/usr/bin/env bash
# qxconvert --do with the Filter menu's commands, judged by ImageMagick: the 3 x 3 median, maximum
# and minimum exactly (over the whole picture both repeat the edge pixels), the 5 x 5 box of
# Filters.txt within one level of ImageMagick's rounded box, --histogram against counts of the
# bytes ImageMagick decodes; Expand of a full-range picture changes nothing, Equalise and noise
# run; and the errors (an unknown filter exits 2 and writes nothing).
# Usage: qxconvert_filters.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/qxconvert" ] && [ -x "$build/qxinstall" ] || { echo "qxconvert not built"; exit 77; }
magick=/usr/bin/convert
[ -x "$magick" ] || { echo "ImageMagick not installed"; exit 77; }

. "$source/tests/e2e/qxconvert_common.bash"
install_into_temp qxconvert_filters
qx() { "$build/qxconvert" "$@"; }
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# The largest difference of any channel of any pixel, in levels.
largest() { compare -metric PAE "$1" "$2" null: 2>&1 | sed 's/ .*//' | awk '{printf "%d\n", $1 / 257 + 0.5}' || true; }

cd "$work"
"$magick" rose: -resize 200% BMP3:photo.bmp
"$magick" -size 90x60 plasma:fractal -seed 3 -type truecolor BMP3:plasma.bmp

while read -r step im; do
    for input in photo.bmp plasma.bmp; do
        qx --do "$step" "$input" out.bmp 2>err || { fail "$step $input: $(cat err)"; continue; }
        # shellcheck disable=SC2086
        "$magick" "$input" -virtual-pixel edge $im ref.png
        [ "$(differ out.bmp ref.png)" = 0 ] || fail "$step $input: $(differ out.bmp ref.png) pixels differ from ImageMagick"
    done
done <<'LIST'
median -statistic Median 3x3
maximum -statistic Maximum 3x3
minimum -statistic Minimum 3x3
LIST

# The box: ImageMagick rounds the mean, Filters.txt's Box5 truncates it.
for input in photo.bmp plasma.bmp; do
    qx --do user:name=Box5 "$input" box.bmp 2>err || { fail "box $input: $(cat err)"; continue; }
    "$magick" "$input" -virtual-pixel edge -define convolve:scale='!' -morphology Convolve Square:2 ref.png
    worst=$(largest box.bmp ref.png)
    [ "$worst" -le 1 ] || fail "box $input: $worst levels from ImageMagick's box"
done

# Unity changes nothing.
qx --do user:name=Unity photo.bmp unity.bmp
[ "$(differ photo.bmp unity.bmp)" = 0 ] || fail "Unity changed the picture"

# The histogram against the counts of ImageMagick's own decoding.
for bins in 256 16; do
    qx --histogram=$bins plasma.bmp >ours.txt || fail "--histogram=$bins"
    "$magick" plasma.bmp -depth 8 rgb:plasma.rgb
    python3 - "$bins" <<'PY' >theirs.txt
import sys
bins = int(sys.argv[1])
data = open("plasma.rgb", "rb").read()
for c in range(3):
    counts = [0] * bins
    for v in data[c::3]:
        counts[v * bins // 256] += 1
    print(",".join(map(str, counts)))
PY
    cmp -s ours.txt theirs.txt || fail "--histogram=$bins differs from the counts of ImageMagick's bytes"
done

# Expand with the markers at the picture's own ends changes a full-range picture not at all.
"$magick" -size 256x4 gradient:black-white -type truecolor BMP3:ramp.bmp
qx --do expand ramp.bmp expanded.bmp
[ "$(differ ramp.bmp expanded.bmp)" = 0 ] || fail "expand changed a picture that spans 0..255"
qx --do equalise:bins=256 --do addnoise:amount=20 photo.bmp eq.bmp || fail "equalise and noise"

# An unknown filter is refused before anything is written.
if qx --do user:name=Nothing photo.bmp none.bmp 2>err; then fail "an unknown filter was accepted"; fi
[ ! -e none.bmp ] || fail "an unknown filter left a file"
grep -q "Nothing" err || fail "the error does not name the filter: $(cat err)"

[ "$failures" = 0 ] && echo "qxconvert filters: all passed"
exit $((failures > 0))
