#!/usr/bin/env bash
# qxconvert --do with the geometric and colour commands, judged by ImageMagick: flips, quarter and
# half turns and crops exactly, on a photograph and a palette picture; rotation and shear close to
# ImageMagick's away from the edges; invert, the swops and grey scale exactly or within a level;
# --do list; and the errors (bad values exit 2, a crop outside the picture exits 1 and writes
# nothing).
# Usage: qxconvert_geometry.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/qxconvert" ] && [ -x "$build/qxinstall" ] || { echo "qxconvert not built"; exit 77; }
magick=/usr/bin/convert
[ -x "$magick" ] || { echo "ImageMagick not installed"; exit 77; }

. "$source/tests/e2e/qxconvert_common.bash"
install_into_temp qxconvert_geometry
qx() { "$build/qxconvert" "$@"; }
# Pixels that differ between two pictures (0: the same).
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
# The root mean square difference of two pictures' middles (fraction of full scale).
middle_rmse() {
    "$magick" "$1" -gravity center -crop "$3" +repage a.png
    "$magick" "$2" -gravity center -crop "$3" +repage b.png
    compare -metric RMSE a.png b.png null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true
}

cd "$work"
"$magick" rose: BMP3:photo.bmp
"$magick" rose: -colors 100 -type Palette BMP3:palette.bmp
"$magick" rose: -colorspace gray -type Palette -depth 4 -colors 16 BMP3:grey4.bmp

# Exact: flips, turns and crops against ImageMagick, at 24 bits, 8 bits and 4 bits.
while read -r step im; do
    for input in photo.bmp palette.bmp grey4.bmp; do
        qx --do "$step" "$input" out.bmp 2>err || { fail "$step $input: $(cat err)"; continue; }
        # shellcheck disable=SC2086
        "$magick" "$input" $im +repage ref.png
        [ "$(differ out.bmp ref.png)" = 0 ] || fail "$step $input: $(differ out.bmp ref.png) pixels differ from ImageMagick"
    done
done <<'EOF'
fliphorizontal -flop
flipvertical -flip
rotate:angle=90 -rotate -90
rotate:angle=-90 -rotate 90
rotate:angle=180 -rotate 180
rotate:angle=-540 -rotate 180
crop:x=10,y=5,width=30,height=20 -crop 30x20+10+5
crop:x=60,y=40 -crop 10x6+60+40
crop:x=-5,y=-5,width=20,height=20 -crop 15x15+0+0
EOF

# Four turns and two flips give back the very file.
qx --do rotate:angle=90 --do rotate:angle=90 --do rotate:angle=90 --do rotate:angle=90 \
    --do fliphorizontal --do fliphorizontal --do flipvertical --do flipvertical photo.bmp back.bmp
[ "$(differ photo.bmp back.bmp)" = 0 ] || fail "four turns and two flips changed the picture"

# Crop then extend back: the kept pixels where they were, the rest the background (white).
qx --do crop:x=10,y=5,width=30,height=20 --do extend:x=-10,y=-5,width=70,height=46 photo.bmp ce.bmp
[ "$(identify -format "%w %h" ce.bmp)" = "70 46" ] || fail "crop and extend: size $(identify -format "%w %h" ce.bmp)"
"$magick" photo.bmp -crop 30x20+10+5 +repage kept.png
"$magick" ce.bmp -crop 30x20+10+5 +repage kept2.png
[ "$(differ kept.png kept2.png)" = 0 ] || fail "crop and extend: the kept pixels moved"
[ "$("$magick" ce.bmp -format "%[pixel:p{0,0}]" info:)" = "white" ] ||
    [ "$("$magick" ce.bmp -format "%[pixel:p{0,0}]" info:)" = "srgb(255,255,255)" ] || fail "crop and extend: fill not white"

# Rotation and shear of a smooth picture: close to ImageMagick's in the middle (the resampling
# filters differ, so not exactly). A positive angle turns anticlockwise; a positive shear moves the
# top rows right, as ImageMagick's negative one does.
"$magick" -size 120x90 gradient:red-blue \( -size 120x90 gradient:yellow-green -rotate 90 -resize 120x90! \) \
    -compose blend -define compose:args=50 -composite -type truecolor BMP3:smooth.bmp
while read -r limit step im; do
    qx --do "$step" smooth.bmp out.bmp 2>err || { fail "$step: $(cat err)"; continue; }
    # shellcheck disable=SC2086
    "$magick" smooth.bmp -background white $im +repage ref.png
    rmse=$(middle_rmse out.bmp ref.png 50x40+0+0)
    awk -v e="$rmse" -v l="$limit" 'BEGIN { exit !(e < l) }' || fail "$step: middle differs from ImageMagick by $rmse"
done <<'EOF'
0.02 rotate:angle=13.5 -rotate -13.5
0.02 rotate:angle=-30 -rotate 30
0.02 rotate:angle=100 -rotate -100
0.02 shear:angle=20 -shear -20x0
0.02 shear:angle=-20,axis=y -shear 0x20
EOF

# Colour: invert and the swops exactly, grey scale within a level of the standard weights.
while read -r step im; do
    qx --do "$step" photo.bmp out.bmp 2>err || { fail "$step: $(cat err)"; continue; }
    # shellcheck disable=SC2086
    "$magick" photo.bmp $im ref.png
    [ "$(differ out.bmp ref.png)" = 0 ] || fail "$step: $(differ out.bmp ref.png) pixels differ from ImageMagick"
done <<'EOF'
invert -negate
swoprg -color-matrix 0,1,0,1,0,0,0,0,1
swopgb -color-matrix 1,0,0,0,0,1,0,1,0
swopbr -color-matrix 0,0,1,0,1,0,1,0,0
swoprgb -color-matrix 0,0,1,1,0,0,0,1,0
EOF
qx --do invert --do invert photo.bmp twice.bmp
[ "$(differ photo.bmp twice.bmp)" = 0 ] || fail "invert twice changed the picture"
qx --do balance photo.bmp neutral.bmp
[ "$(differ photo.bmp neutral.bmp)" = 0 ] || fail "a neutral balance changed the picture"
qx --do add:red=0,green=0,blue=0 photo.bmp add0.bmp
[ "$(differ photo.bmp add0.bmp)" = 0 ] || fail "add 0 changed the picture"
qx --do greyscale photo.bmp grey.bmp
[ "$(identify -format %z grey.bmp)" = 8 ] || fail "grey scale of 24 bits is not 8 bits deep"
"$magick" photo.bmp -grayscale Rec601Luma ref.png
peak=$(compare -metric PAE grey.bmp ref.png null: 2>&1 | sed 's/ .*//' || true)
awk -v p="$peak" 'BEGIN { exit !(p <= 257) }' || fail "grey scale differs from the standard weights by $peak"
qx --do greyscale palette.bmp greypal.bmp
[ "$(identify -format %z greypal.bmp)" = 8 ] || fail "grey scale of a palette picture changed its depth"
qx --do "palette:entry=0,r=100,g=0,b=0" palette.bmp entry.bmp
qx --do "nonlinear:type=gamma,gamma=2.2" --do "tint:red=255,strength=64" photo.bmp curved.bmp ||
    fail "a curve and a tint failed"

# Every command is listed.
list=$(qx --do list)
for name in fliphorizontal flipvertical rotate shear crop extend invert swoprgb swoprg swopgb swopbr greyscale \
    balance nonlinear palette tint filter add subtract reversefilter; do
    grep -q "^$name " <<<"$list" || fail "--do list lacks $name"
done

# Errors: bad values exit 2; a crop that covers none of the picture exits 1 and leaves no file.
for bad in rotate:angle=x shear:angle=90 shear:axis=z crop:width=0 nonlinear:gamma=0 balance:hue=200 \
    palette:entry=1,r=10,h=10 tint:red=256; do
    status=0
    qx --do "$bad" photo.bmp bad.bmp 2>/dev/null || status=$?
    [ "$status" = 2 ] || fail "--do $bad: exit $status, not 2"
done
[ ! -e bad.bmp ] || fail "a refused command wrote a file"
status=0
qx --do crop:x=500,y=0,width=5,height=5 photo.bmp outside.bmp 2>err || status=$?
[ "$status" = 1 ] || fail "crop outside: exit $status"
grep -q "does not cover" err || fail "crop outside: $(cat err)"
[ ! -e outside.bmp ] || fail "crop outside wrote a file"
status=0
qx --do palette:entry=200,r=10 grey4.bmp noentry.bmp 2>err || status=$?
[ "$status" = 1 ] || fail "palette entry 200 of 16: exit $status"

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "qxconvert geometry and colour: all passed"
