#!/usr/bin/env bash
# qxconvert --do resize as a script uses it: sizes, percentages and resolutions give the sizes
# ImageMagick reads back; a picture several times larger than MaxMemory (so both passes page rows
# through the scrap file) gives the very bytes it gives in memory; refused values leave no output.
# Usage: qxconvert_resize.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/qxconvert" ] && [ -x "$build/qxinstall" ] || { echo "qxconvert not built"; exit 77; }
identify=/usr/bin/identify
[ -x "$identify" ] || { echo "ImageMagick's identify is not installed"; exit 77; }

. "$source/tests/e2e/qxconvert_common.bash"
install_into_temp qxconvert_resize
qx() { "$build/qxconvert" --set "MAIN.ScrapPath=$work" "$@"; }

# make_bmp WIDTH HEIGHT DPI FILE: a 24-bit bitmap with detail in every row.
make_bmp() {
    python3 - "$@" <<'PY'
import struct, sys
width, height, dpi, name = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
stride = (width * 3 + 3) & ~3
ppm = round(dpi / 0.0254)
with open(name, "wb") as out:
    out.write(b"BM" + struct.pack("<IHHI", 54 + stride * height, 0, 0, 54))
    out.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, ppm, ppm, 0, 0))
    for y in range(height):
        out.write(bytes((x * 7 + y * 3 + (x * y >> 5)) & 255 for x in range(width * 3)) + bytes(stride - width * 3))
PY
}
size_of() { "$identify" -format '%wx%h' "$1"; }

make_bmp 300 200 300 "$work/small.bmp"
# STEP and the size it gives the 300 x 200, 300 dpi picture.
while read -r step expected; do
    rm -f "$work/out.bmp"
    qx --do "$step" "$work/small.bmp" "$work/out.bmp" 2>"$work/err" || { fail "$step: $(cat "$work/err")"; continue; }
    [ "$(size_of "$work/out.bmp")" = "$expected" ] || fail "$step: $(size_of "$work/out.bmp"), not $expected"
done <<'CASES'
resize:percent=50 150x100
resize:width=1500,height=1000,filter=lanczos 1500x1000
resize:width=30,filter=cubic 30x20
resize:width=30,aspect=0,filter=nearest 30x200
resize:xres=150,yres=150 150x100
resize:xres=600,filter=linear 600x400
CASES

# Larger than memory: 1200 x 1200 (4.3 MB) with MaxMemory 1 MB against the same resize in memory,
# down and up.
make_bmp 1200 1200 72 "$work/big.bmp"
for step in resize:width=500,height=700,filter=lanczos resize:percent=150,filter=cubic; do
    qx --do "$step" "$work/big.bmp" "$work/in-memory.bmp" || fail "$step in memory"
    qx --set MAIN.MaxMemory=1048576 --do "$step" "$work/big.bmp" "$work/paged.bmp" 2>"$work/err" \
        || fail "$step with MaxMemory 1 MB: $(cat "$work/err")"
    cmp -s "$work/in-memory.bmp" "$work/paged.bmp" || fail "$step: paging through the scrap file changed the bytes"
done

# Refused: values the command line cannot take (status 2) and sizes no image can hold (status 1),
# with no output left behind.
while read -r expected step; do
    rm -f "$work/out.bmp"
    status=0
    qx --do "$step" "$work/small.bmp" "$work/out.bmp" 2>"$work/err" || status=$?
    [ "$status" = "$expected" ] || fail "$step: exit status $status, not $expected"
    [ -s "$work/err" ] || fail "$step: no message"
    [ ! -e "$work/out.bmp" ] || fail "$step: left an output file"
done <<'CASES'
2 resize:percent=0
2 resize:percent=-50
2 resize:width=0
2 resize:xres=0
2 resize:width=10,percent=50
2 resize:filter=bicubic,percent=50
1 resize:percent=2147483647
1 resize:width=2000000000,height=2000000000
CASES

[ "$failures" = 0 ] || exit 1
echo "qxconvert resize: all passed"
