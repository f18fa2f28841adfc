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

# A failed save tells its own failure, of the file named: not the clean-up's, nor a temporary name.
status=0
"$build/qxconvert" "$work/v3-pal8.bmp" "$work/no-such-folder/out.bmp" 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -qxF "qxconvert: No such file or directory (CreateFile) (2) ($work/no-such-folder/out.bmp)" "$work/err" ||
    fail "a missing folder: $(cat "$work/err")"
if [ -d /sys/kernel ] && ! [ -w /sys/kernel ]; then
    status=0
    "$build/qxconvert" "$work/v3-pal8.bmp" /sys/kernel/out.bmp 2>"$work/err" || status=$?
    [ "$status" = 1 ] && grep -q "(CreateFile) ([0-9]*) (/sys/kernel/out.bmp)$" "$work/err" ||
        fail "a folder that cannot be written to: $(cat "$work/err")"
fi
# Runs that write the same output at the same time each use a temporary file of their own.
for round in 1 2 3; do
    pids=()
    for run in 1 2 3 4; do
        "$build/qxconvert" "$work/v5-24.bmp" "$work/same.bmp" 2>>"$work/err-same" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || fail "round $round: a run writing the same output failed: $(cat "$work/err-same")"; done
done
"$magick" "$work/same.bmp" null: 2>/dev/null || fail "the output written by runs at once is damaged"
[ -z "$(ls "$work" | grep qxtmp)" ] || fail "temporary files left: $(ls "$work" | grep qxtmp)"

# Alpha as ImageMagick writes it (32-bit pixels, a version 5 header) survives qxconvert, to a bitmap
# and through a sprite, as ImageMagick reads it back.
"$magick" -size 37x23 gradient:red-blue \( -size 37x23 gradient:white-black \) -alpha off -compose copy_opacity \
    -composite "$work/alpha.png"
"$magick" "$work/alpha.png" "$work/alpha.bmp"
want=$("$magick" "$work/alpha.bmp" -depth 8 rgba:- | md5sum)
"$build/qxconvert" "$work/alpha.bmp" "$work/alpha-out.bmp" || fail "alpha: convert"
[ "$("$magick" "$work/alpha-out.bmp" -depth 8 rgba:- | md5sum)" = "$want" ] || fail "alpha lost through a bitmap"
"$build/qxconvert" --set Sprite.DeepSprites=1 "$work/alpha.bmp" "$work/alpha,ff9" || fail "alpha: to a sprite"
"$build/qxconvert" "$work/alpha,ff9" "$work/alpha-back.bmp" || fail "alpha: from the sprite"
[ "$("$magick" "$work/alpha-back.bmp" -depth 8 rgba:- | md5sum)" = "$want" ] || fail "alpha lost through a sprite"

# An embedded colour profile is written back byte for byte.
profile=/usr/share/color/icc/ghostscript/srgb.icc
if [ -f "$profile" ]; then
    "$magick" -size 8x6 xc:orange -profile "$profile" "$work/profiled.bmp"
    "$build/qxconvert" "$work/profiled.bmp" "$work/profiled-out.bmp" || fail "profile: convert"
    in_profile=$("$python" "$files_py" profile "$work/profiled.bmp")
    out_profile=$("$python" "$files_py" profile "$work/profiled-out.bmp")
    [ -n "$in_profile" ] && [ "$in_profile" = "$out_profile" ] || fail "the embedded profile was not written back"
    [ "$in_profile" = "$(od -An -v -tx1 "$profile" | tr -d ' \n')" ] || fail "ImageMagick did not embed the profile"
fi

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "all bitmaps agree"
