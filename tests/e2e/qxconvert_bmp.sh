#!/usr/bin/env bash
# qxconvert on bitmaps made by other tools: every header version, depth and compression decodes to
# the pixels ImageMagick sees (through our writer, read back by ImageMagick), and damaged files give
# an error with nothing left at the output.
# Usage: qxconvert_bmp.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/qxconvert" ] && [ -x "$build/qxinstall" ] || { echo "qxconvert not built"; exit 77; }
magick=/usr/bin/convert
[ -x "$magick" ] || { echo "ImageMagick is not installed"; exit 77; }

# The system's Python starts at once; a version manager's shim may take seconds a call.
python=python3
[ -x /usr/bin/python3 ] && python=/usr/bin/python3
files_py=$source/tests/e2e/qxconvert_bmp_files.py

. "$source/tests/e2e/qxconvert_common.bash"
install_into_temp qxconvert_bmp

# Sources ImageMagick writes without quantising: a true-colour picture and palette pictures.
"$python" "$files_py" sources "$work"
set_of_files=(
    "v3-24 rgb.ppm -type TrueColor BMP3"
    "os2-24 rgb.ppm -type TrueColor BMP2"
    "v5-24 rgb.ppm -type TrueColor BMP"
    "v5-565 rgb.ppm -define bmp:subtype=RGB565 BMP"
    "v5-x32 rgb.ppm -type TrueColorAlpha -define bmp:subtype=XRGB8888 BMP"
    "v3-pal8 pal200.png -compress None BMP3"
    "v3-rle8 pal200.png -compress RLE BMP3"
    "v3-pal4 pal12.png BMP3"
    "os2-pal4 pal12.png BMP2"
    "v3-mono pal2.png BMP3"
)
for entry in "${set_of_files[@]}"; do
    read -r name input rest <<<"$entry"
    format=${rest##* }
    options=${rest% *}
    [ "$options" = "$format" ] && options=""
    # shellcheck disable=SC2086
    "$magick" "$work/$input" $options "$format:$work/$name.bmp"
done
# Files ImageMagick does not write: OS/2 palettes, a Windows 4 header, top-down rows, RLE4 and bit
# fields of 5-5-5, 5-6-5, 4-4-4 and 10-10-10.
"$python" "$files_py" handmade "$work"

# Each file through qxconvert to a BMP of our own, then both read by ImageMagick. 16-bit pictures
# keep 5 bits a component, fields wider than 8 bits keep their top 8, 4-bit fields are scaled to
# full scale where ImageMagick shifts them.
mkdir -p "$work/ppm"
: >"$work/pairs"
for file in "$work"/*.bmp; do
    name=$(basename "$file" .bmp)
    out=$work/out-$name.bmp
    if ! "$build/qxconvert" "$file" "$out" 2>"$work/err"; then
        fail "$name: $(cat "$work/err")"
        continue
    fi
    "$magick" "$file" -alpha off -depth 8 "ppm:$work/ppm/$name.ppm"
    "$magick" "$out" -alpha off -depth 8 "ppm:$work/ppm/out-$name.ppm"
    case $name in
        *565*|*555*) agreement="3 0" ;;
        *444*) agreement="4 0" ;;
        *1010*) agreement="0 1" ;;
        *) agreement="0 0" ;;
    esac
    echo "$name $agreement" >>"$work/pairs"
done
"$python" "$files_py" compare "$work/ppm" "$work/pairs" || fail "some pictures differ from ImageMagick's decode"

# Damaged files: an error, no output, no temporary file, and no hang.
"$python" "$files_py" damaged "$work/v3-pal8.bmp" "$work/v3-rle8.bmp" "$work/damaged"
mkdir -p "$work/outputs"
for file in "$work"/damaged/*; do
    name=$(basename "$file")
    status=0
    timeout 20 "$build/qxconvert" --type 69c "$file" "$work/outputs/$name.bmp" 2>"$work/err" || status=$?
    [ "$status" = 1 ] || fail "$name: exit status $status ($(cat "$work/err"))"
    [ -s "$work/err" ] || fail "$name: no message"
done
leftovers=$(ls -A "$work/outputs")
[ -z "$leftovers" ] || fail "files left behind: $leftovers"

# An existing output survives a failed conversion.
printf 'precious' >"$work/outputs/keep.bmp"
"$build/qxconvert" --type 69c "$work/damaged/$(ls "$work/damaged" | head -1)" "$work/outputs/keep.bmp" 2>/dev/null && fail "damaged file converted"
[ "$(cat "$work/outputs/keep.bmp")" = precious ] || fail "a failed conversion changed the existing output"

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "all bitmaps agree"
