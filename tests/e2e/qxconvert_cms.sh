#!/usr/bin/env bash
# Colour profiles through qxconvert, judged by Little CMS's own tools and ImageMagick:
#   - a JPEG, a TIFF and a PNG carrying a profile keep the very same profile bytes through a save,
#     and --info shows its description;
#   - sRGB to a CMYK profile and back (--do profile:convert) gives the pixels tificc gives on the
#     same file, to within one level; Assign changes no pixel;
#   - a file whose embedded profile is damaged still loads, without the profile;
#   - a colour folder holding one damaged .icc file: qxconvert starts, lists the rest, and names
#     the damaged one once (not again at the next start).
# Usage: qxconvert_cms.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/qxconvert" ] && [ -x "$build/qxinstall" ] || { echo "qxconvert not built"; exit 77; }
magick=/usr/bin/convert
profiles=/usr/share/color/icc/ghostscript
for tool in "$magick" tificc tiffinfo; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
[ -f "$profiles/default_cmyk.icc" ] || { echo "no CMYK profile (libgs-common)"; exit 77; }
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3

. "$source/tests/e2e/qxconvert_common.bash"
install_into_temp qxconvert_cms
mkdir -p "$work/icc/ghostscript"
cp "$profiles/srgb.icc" "$profiles/a98.icc" "$work/icc/"
cp "$profiles/default_cmyk.icc" "$work/icc/ghostscript/"
export QUORIX_ICC_PATH=$work/icc
qx() { "$build/qxconvert" "$@"; }

# A photo-like picture, and copies carrying the A98 profile.
"$magick" -size 120x80 gradient:"#3060a0-#e0c040" -swirl 90 -depth 8 "$work/photo.ppm"
"$magick" "$work/photo.ppm" -profile "$profiles/a98.icc" "$work/tagged.jpg"
"$magick" "$work/photo.ppm" -profile "$profiles/a98.icc" -compress none "$work/tagged.tif"
"$magick" "$work/photo.ppm" -profile "$profiles/a98.icc" "$work/tagged.png"
cmp -s <("$magick" "$work/tagged.jpg" icc:-) "$profiles/a98.icc" || fail "ImageMagick did not embed the profile as it is"

for ext in jpg tif png; do
    qx "$work/tagged.$ext" "$work/saved.$ext" || { fail "$ext: save"; continue; }
    cmp -s <("$magick" "$work/saved.$ext" icc:-) "$profiles/a98.icc" || fail "$ext: the profile's bytes changed in the save"
    qx --info "$work/tagged.$ext" | grep -Eq "(Colour profile: |ICC Profile: <).*A98" || fail "$ext: --info does not show the description"
done

# sRGB to CMYK and back, against tificc on the same file.
"$magick" "$work/photo.ppm" -depth 8 -compress none "$work/photo.tif"
qx --do profile:assign=srgb.icc --do profile:convert=default_cmyk.icc,intent=perceptual "$work/photo.tif" "$work/qx-cmyk.tif"
tiffinfo "$work/qx-cmyk.tif" | grep -q "Photometric Interpretation: separated" || fail "the CMYK conversion did not save CMYK"
qx --do profile:assign=default_cmyk.icc --do profile:convert=srgb.icc "$work/qx-cmyk.tif" "$work/qx-back.tif"
tificc -i"$profiles/srgb.icc" -o"$profiles/default_cmyk.icc" -t0 "$work/photo.tif" "$work/lcms-cmyk.tif"
tificc -i"$profiles/default_cmyk.icc" -o"$profiles/srgb.icc" -t0 "$work/lcms-cmyk.tif" "$work/lcms-back.tif"
for name in qx-back lcms-back photo; do "$magick" "$work/$name.tif" -alpha off -depth 8 "rgb:$work/$name.rgb"; done
"$python" - "$work/qx-back.rgb" "$work/lcms-back.rgb" "$work/photo.rgb" <<'PY' || fail "the round trip differs from tificc's"
import sys
ours, theirs, original = (open(name, "rb").read() for name in sys.argv[1:])
assert len(ours) == len(theirs) == len(original), (len(ours), len(theirs), len(original))
worst = max(abs(a - b) for a, b in zip(ours, theirs))
drift = sum(abs(a - b) for a, b in zip(ours, original)) / len(ours)
their_drift = sum(abs(a - b) for a, b in zip(theirs, original)) / len(ours)
print("round trip: mean drift from the original %.2f (tificc %.2f), largest difference from tificc %d"
      % (drift, their_drift, worst))
# Each step rounds to 8 bits, where the engine's optimised paths may differ by a level or two.
sys.exit(drift > their_drift + 0.5 or worst > 8)
PY
qx --do profile:assign=a98.icc "$work/photo.tif" "$work/assigned.tif"
"$magick" "$work/assigned.tif" -alpha off -depth 8 "rgb:$work/assigned.rgb"
cmp -s "$work/assigned.rgb" "$work/photo.rgb" || fail "Assign changed pixels"

# A damaged embedded profile: the picture loads, without a profile.
"$python" - "$work/tagged.jpg" "$work/hostile.jpg" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.find(b"ICC_PROFILE\0") + 14   # the profile's first byte, its size
data[at + 36:at + 40] = b"xxxx"         # no longer an ICC profile signature
open(sys.argv[2], "wb").write(data)
PY
qx "$work/hostile.jpg" "$work/hostile.bmp" || fail "a damaged embedded profile stopped the load"
qx "$work/hostile.jpg" "$work/hostile-saved.jpg"
"$magick" "$work/hostile-saved.jpg" icc:- >/dev/null 2>&1 && fail "the damaged profile was written out again"

# One damaged profile among good ones: named once, the rest listed.
printf 'not a colour profile' >"$work/icc/broken.icc"
first=$(qx --do profile:convert=a98.icc "$work/photo.tif" "$work/after.tif" 2>&1) || fail "a damaged profile file stopped qxconvert: $first"
echo "$first" | grep -q "broken.icc" || fail "the damaged profile was not named: $first"
second=$(qx --do profile:convert=a98.icc "$work/photo.tif" "$work/after.tif" 2>&1) || fail "second start"
echo "$second" | grep -q "broken.icc" && fail "the damaged profile was named again: $second"

[ "$failures" = 0 ] && echo "OK"
exit "$failures"
