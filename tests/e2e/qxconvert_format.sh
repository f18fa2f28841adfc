#!/usr/bin/env bash
# qxconvert --do format, judged by ImageMagick: every depth pair on a photograph and on a palette
# image; the optimal palette of a two-colour image; a palette image through 24 bits and back; grey
# stays grey at every depth; error diffusion of a flat half grey; palette files from the Palettes
# folder (our own, a real RISC OS one, one of five colours); and the errors of --do.
# Usage: qxconvert_format.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/qxconvert" ] && [ -x "$build/qxinstall" ] || { echo "qxconvert not built"; exit 77; }
magick=/usr/bin/convert
[ -x "$magick" ] || { echo "ImageMagick not installed"; exit 77; }

. "$source/tests/e2e/qxconvert_common.bash"
install_into_temp qxconvert_format
qx() { "$build/qxconvert" "$@"; }
colours() { identify -format "%k" "$1"; }
# The largest saturation of any pixel: 0 for a grey picture.
saturation() { "$magick" "$1" -colorspace HSL -channel G -separate +channel -format "%[max]" info:; }

cd "$work"
"$magick" rose: BMP3:photo.bmp
"$magick" rose: -colors 200 -type Palette BMP3:palette.bmp

# Every depth pair, both ways, with each dither in turn.
dithers=(none ordered fs)
n=0
for input in photo.bmp palette.bmp; do
    for from in 1 2 4 8 16 24 32; do
        for to in 1 2 4 8 16 24 32; do
            dither=${dithers[$((n % 3))]}
            n=$((n + 1))
            what="$input $from -> $to ($dither)"
            qx --do "format:depth=$from,palette=optimal" --do "format:depth=$to,dither=$dither" "$input" out.bmp 2>err ||
                { fail "$what: $(cat err)"; continue; }
            [ "$(identify -format "%w %h" out.bmp)" = "70 46" ] || fail "$what: size"
            if [ "$to" -le 8 ]; then
                count=$(colours out.bmp)
                [ "$count" -le $((1 << to)) ] || fail "$what: $count colours"
            fi
        done
    done
done

# The optimal palette of a two-colour picture is those two colours.
"$magick" -size 40x30 xc:red -fill blue -draw "rectangle 0,0 9,19" BMP3:two.bmp
qx --do format:depth=8,palette=optimal two.bmp two8.bmp
histogram=$("$magick" two8.bmp -format %c histogram:info:- | tr -s ' ')
case "$histogram" in
    *"200: (0,0,255)"*"1000: (255,0,0)"*) ;;
    *) fail "two colours: $histogram" ;;
esac

# A picture of the standard 256 colours through 24 bits and back: the same indexes.
qx --do format:depth=8,palette=riscos photo.bmp standard.bmp
qx --do format:depth=24 standard.bmp wide.bmp
qx --do format:depth=8,palette=riscos wide.bmp back.bmp
cmp -s standard.bmp back.bmp || fail "through 24 bits and back: the indexes changed"

# A grey picture stays grey at every depth, with every dither.
"$magick" rose: -colorspace gray -type Palette BMP3:grey.bmp
for to in 1 2 4 8 16 24 32; do
    for dither in none ordered fs; do
        qx --do "format:depth=$to,dither=$dither" grey.bmp g.bmp
        [ "$(saturation g.bmp)" = 0 ] || fail "grey to $to ($dither) has colour"
    done
done

# Error diffusion of a flat half grey to 1 bit sets about half the pixels.
"$magick" -size 120x100 xc:gray50 BMP3:flat.bmp
qx --do format:depth=1,dither=fs flat.bmp dots.bmp
mean=$(identify -format "%[fx:mean]" dots.bmp)
awk -v m="$mean" 'BEGIN { exit !(m > 0.47 && m < 0.53) }' || fail "half grey diffused to a mean of $mean"

# Palette files: ours, a real RISC OS one with a comma in its name, and one of five colours.
palettes=$XDG_DATA_HOME/quorix/Palettes
[ -f "$palettes/Web216.pal" ] || fail "the palette files were not installed"
printf '\x13\x00\x10\xff\x00\x00\x13\x01\x10\x00\xff\x00\x13\x02\x10\x00\x00\xff\x13\x03\x10\xff\xff\xff\x13\x04\x10\x00\x00\x00' \
    >"$palettes/A five colour palette with a long name.pal"
fixture=$source/../shared/fixtures/riscos/fontmanager-wimppal,fed
[ -f "$fixture" ] && cp "$fixture" "$palettes/"
qx --do list | grep -q "palette=own|cube|riscos|optimal|grey|file:NAME" || fail "--do list"
# (The ordered dither brings its own cube or grey ramp, so it is left out here.)
for dither in none fs; do
    qx --do "format:depth=8,palette=file:A five colour palette with a long name,dither=$dither" photo.bmp five.bmp
    used=$("$magick" five.bmp -format %c histogram:info:- | sed -n 's/.*\(#[0-9A-F]\{6\}\).*/\1/p' | sort -u | tr '\n' ' ')
    for colour in $used; do
        case " #FF0000 #00FF00 #0000FF #FFFFFF #000000 " in *" $colour "*) ;; *) fail "five colours ($dither): $colour" ;; esac
    done
done
qx --do format:depth=8,palette=file:web216,dither=fs photo.bmp web.bmp || fail "Web216 by its shown name"
if [ -f "$fixture" ]; then
    qx --do "format:depth=4,palette=file:fontmanager-wimppal,fed" photo.bmp wimp.bmp || fail "a RISC OS palette file"
    [ "$(colours wimp.bmp)" -le 16 ] || fail "the RISC OS palette file gave more than 16 colours"
fi

# The errors of --do come before anything is loaded (the input need not exist) and write nothing.
expect_usage() {
    local wanted=$1
    shift
    local status=0
    qx "$@" absent.bmp never.bmp 2>err || status=$?
    [ "$status" = 2 ] || fail "$*: exit status $status"
    grep -qF "$wanted" err || fail "$*: $(cat err)"
    [ ! -e never.bmp ] || fail "$*: output written"
}
expect_usage "no processing command blur" --do blur
expect_usage "format has no setting colours" --do format:colours=8
expect_usage "Bad value '3' for depth of format" --do format:depth=3
expect_usage "Bad value 'fs2' for dither of format: it takes none|ordered|fs" --do format:dither=fs2
expect_usage "no palette file Nowhere" --do format:palette=file:Nowhere
expect_usage "dither is given twice" --do format:dither=fs,dither=none
status=0
qx --do format:depth=1 photo.bmp x.bmp --frame 3 2>err || status=$?
[ "$status" = 1 ] && [ ! -e x.bmp ] || fail "a frame past the end: $status"

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "format changes through qxconvert check out"
