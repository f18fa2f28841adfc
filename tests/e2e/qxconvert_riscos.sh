#!/usr/bin/env bash
# qxconvert with Clear, MTV, Draw and EPS files and palette files: a picture made by ImageMagick
# goes through each writer and comes back with the same pixels (MTV files read by ImageMagick too,
# EPS files rendered by Ghostscript); the real RISC OS Draw files convert; a real palette file is
# applied to a real sprite; damaged files give an error and leave no output.
# Usage: qxconvert_riscos.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/qxconvert" ] && [ -x "$build/qxinstall" ] || { echo "qxconvert not built"; exit 77; }
[ -x /usr/bin/convert ] || { echo "ImageMagick is not installed"; exit 77; }
command -v gs >/dev/null || { echo "Ghostscript is not installed"; exit 77; }

. "$source/tests/e2e/qxconvert_common.bash"
install_into_temp qxconvert_riscos
q="$build/qxconvert"
cd "$work"

# Pixels that differ between two pictures (ImageMagick's count; FUZZ allows a little).
differ() { /usr/bin/compare -metric AE ${3:+-fuzz "$3"} "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

/usr/bin/convert -size 37x23 gradient:'#ff8000-#0040c0' -depth 8 -density 72 -units PixelsPerInch picture.png
for step in picture.clr:clear.png picture.mtv:mtv.png picture.aff:draw.png; do
    out=${step%%:*} back=${step##*:}
    "$q" --set Sprite.DeepSprites=1 picture.png "$out" && "$q" "$out" "$back" || { fail "$out"; continue; }
    [ "$(differ picture.png "$back")" = 0 ] || fail "$out read back differs in $(differ picture.png "$back") pixels"
done
[ "$(differ picture.png picture.mtv)" = 0 ] || fail "ImageMagick reads the MTV file differently"

for settings in "" "--set EPS.JPEG=1" "--set EPS.Preview=1 --set EPS.EPSI=2" "--set EPS.Preview=1 --set EPS.EPSI=1"; do
    # shellcheck disable=SC2086
    "$q" $settings picture.png picture.eps || { fail "EPS $settings"; continue; }
    gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -sDEVICE=png16m -r72 -o eps.png picture.eps >gs.log 2>&1 ||
        { fail "Ghostscript on EPS $settings: $(head -3 gs.log)"; continue; }
    fuzz=1%; [ -n "$settings" ] && [ -z "${settings##*JPEG*}" ] && fuzz=8%
    [ "$(differ picture.png eps.png "$fuzz")" = 0 ] || fail "EPS $settings renders differently"
done

fixtures="$source/../shared/fixtures/riscos"
if [ -d "$fixtures" ]; then
    "$q" "$fixtures/draw-portrait-mode12-pal16,aff" duck.png &&
        [ "$(differ duck.png "$fixtures/expected/draw-portrait-mode12-pal16/000.duck1.png")" = 0 ] ||
        fail "real Draw file"
    "$q" --do "importpalette:file=$fixtures/sprextend-transform-palette,fed" "$fixtures/paint-ecf-mode12-pal16,ff9" \
        palette.png || fail "importpalette"
else
    echo "no shared fixtures: the real files are skipped"
fi

printf 'Maker\0\xd2\0\0\0\2\0\0\0\2\0\0\0\0\0\0\0abcd' > depth0.clr
printf 'Draw\xc9\0\0\0\0\0\0\0Maker       \0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\5\0\0\0\0\0\0\0' > zero,aff
printf -- '-3 2\nabcdefghijklmnopqr' > negative.mtv
for damaged in depth0.clr zero,aff negative.mtv; do
    if "$q" "$damaged" out.png 2>/dev/null; then fail "$damaged was read"; fi
    [ -e out.png ] && fail "$damaged left an output"
done

[ "$failures" = 0 ] && echo "all files agree"
[ "$failures" = 0 ]
