#!/usr/bin/env bash
# qxconvert --print: a 300 dpi picture of 1500 x 1500 pixels printed to a PDF file on A4 lands at
# the page's corner at 5 x 5 inches with its very pixels (read back by Ghostscript and poppler at
# two resolutions); --page gives the sheet asked for; a picture too large to print and a page
# name that is none are refused and leave no file.
# Usage: qxconvert_print.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/qxconvert" ] && [ -x "$build/qxinstall" ] || { echo "qxconvert not built"; exit 77; }
for tool in gs pdfinfo pdfimages pdftoppm convert compare; do
    command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done
# A Python with PIL (Debian's python3-pil), which writes the test picture.
python=""
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import PIL' 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || { echo "no Python with PIL (python3-pil)"; exit 77; }

. "$source/tests/e2e/qxconvert_common.bash"
install_into_temp qxconvert_print
qx() { "$build/qxconvert" --set "MAIN.ScrapPath=$work" "$@"; }

# picture WIDTH HEIGHT DPI FILE: a 24-bit BMP file whose neighbouring pixels all differ, never
# white, written by PIL.
picture() {
    "$python" - "$@" <<'PY'
import sys
from PIL import Image
width, height, dpi, name = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
data = bytearray(width * height * 3)
for y in range(height):
    for x in range(width):
        data[3 * (y * width + x):3 * (y * width + x) + 3] = bytes(((x * 7) & 255, (y * 5) & 255, 64 + ((x + y) & 127)))
Image.frombytes("RGB", (width, height), bytes(data)).save(name, dpi=(dpi, dpi))
PY
}
# The box of the ink on a rendered page: WIDTHxHEIGHT+LEFT+TOP.
ink() { convert "$1" -fuzz 0 -trim -format '%@' info:; }

picture 1500 1500 300 "$work/photo.bmp"
qx --print "$work/a4.pdf" "$work/photo.bmp" 2>"$work/err" || fail "printing: $(cat "$work/err")"
if [ -f "$work/a4.pdf" ]; then
    pdfinfo "$work/a4.pdf" | grep -q 'Page size: *595 x 842 pts (A4)' || fail "not an A4 page: $(pdfinfo "$work/a4.pdf" | grep 'Page size')"
    # Lossless pictures at 300 pixels to the inch.
    pdfimages -list "$work/a4.pdf" | awk 'NR > 2 && ($9 != "image" || $13 != 300 || $14 != 300) { bad = 1 } END { exit bad }' ||
        fail "pictures not lossless at 300 ppi: $(pdfimages -list "$work/a4.pdf")"
    for dpi in 300 150; do
        gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r$dpi -sOutputFile="$work/gs$dpi.png" "$work/a4.pdf"
        side=$((5 * dpi))
        [ "$(ink "$work/gs$dpi.png")" = "${side}x${side}+0+0" ] || fail "Ghostscript at $dpi dpi: ink at $(ink "$work/gs$dpi.png"), not ${side}x${side}+0+0"
    done
    convert "$work/gs300.png" -crop 1500x1500+0+0 +repage "$work/crop.png"
    differ=$(compare -metric AE "$work/crop.png" "$work/photo.bmp" null: 2>&1 || true)
    [ "$differ" = "0" ] || fail "$differ pixels differ from the picture"
    # poppler draws a picture's edges to the nearest pixel: within one of where they belong.
    pdftoppm -r 300 -png "$work/a4.pdf" "$work/pp"
    read -r w h l t < <(ink "$work/pp-1.png" | tr 'x+' '  '; echo)
    [ "$l" -le 1 ] && [ "$t" -le 1 ] && [ $((w + l - 1500)) -ge -1 ] && [ $((w + l - 1500)) -le 1 ] &&
        [ $((h + t - 1500)) -ge -1 ] && [ $((h + t - 1500)) -le 1 ] || fail "poppler: ink at $(ink "$work/pp-1.png")"
fi

# --page: A5 on its side, and Letter.
qx --page "A5 Landscape" --print "$work/a5.pdf" "$work/photo.bmp" 2>"$work/err" || fail "A5: $(cat "$work/err")"
pdfinfo "$work/a5.pdf" | grep -q 'Page size: *595 x 420 pts' || fail "not A5 landscape: $(pdfinfo "$work/a5.pdf" | grep 'Page size')"
qx --page letter --print "$work/letter.pdf" "$work/photo.bmp" 2>"$work/err" || fail "Letter: $(cat "$work/err")"
pdfinfo "$work/letter.pdf" | grep -q 'Page size: *612 x 792 pts' || fail "not Letter: $(pdfinfo "$work/letter.pdf" | grep 'Page size')"

# Refusals: no file left behind.
# 1500 pixels at 1 dpi are 1500 inches: 450000 printer pixels a side.
picture 1500 1500 1 "$work/huge.bmp"
status=0
qx --print "$work/huge.pdf" "$work/huge.bmp" 2>"$work/err" || status=$?
[ $status -eq 1 ] && grep -q "450000 x 450000 pixels" "$work/err" || fail "a picture of 1500 inches: status $status, $(cat "$work/err")"
[ ! -e "$work/huge.pdf" ] && [ ! -e "$work/huge.pdf.part" ] || fail "a file was left for the picture of 1500 inches"
status=0
qx --page B5 --print "$work/b5.pdf" "$work/photo.bmp" 2>"$work/err" || status=$?
[ $status -eq 2 ] && [ ! -e "$work/b5.pdf" ] || fail "--page B5: status $status"

[ $failures -eq 0 ] && echo "qxconvert --print: all checks passed"
exit $((failures > 0))
