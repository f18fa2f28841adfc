#!/usr/bin/env bash
# qxconvert on real RISC OS sprite files: every sprite converts, sprites in unknown modes give
# "Unknown sprite mode." (and the others of the file still convert), a sprite saved by qxconvert
# converts to the same pixels as the original, and the command line's own errors.
# Usage: qxconvert_sprite.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
fixtures=$source/../shared/fixtures/riscos
[ -x "$build/qxconvert" ] && [ -x "$build/qxinstall" ] || { echo "qxconvert not built"; exit 77; }
[ -d "$fixtures" ] || { echo "fixtures not available: $fixtures"; exit 77; }
magick=/usr/bin/convert

. "$source/tests/e2e/qxconvert_common.bash"
install_into_temp qxconvert_sprite

unknown_modes="wimp-newtools-mode67,ff9 paint-mode100-unknownmode,ff9 paint-mode192-unknownmode,ff9"
for file in "$fixtures"/*,ff9; do
    name=$(basename "$file")
    out=$work/frames-${name%,ff9}.bmp
    status=0
    "$build/qxconvert" --all-frames --info "$file" "$out" >"$work/info" 2>"$work/err" || status=$?
    case " $unknown_modes " in
        *" $name "*)
            [ "$status" = 1 ] || fail "$name: exit status $status"
            grep -q "Unknown sprite mode." "$work/err" || fail "$name: $(cat "$work/err")"
            ;;
        *)
            [ "$status" = 0 ] || fail "$name: $(cat "$work/err")"
            images=$(grep -c '^Acorn sprite file' "$work/info")
            files=$(ls "$out" | wc -l)
            [ "$images" = "$files" ] || fail "$name: $images sprites described, $files files written"
            ;;
    esac
done
# The four sprites of the mode 67 file that are in a known mode still came out.
[ "$(ls "$work/frames-wimp-newtools-mode67.bmp" | wc -l)" = 4 ] || fail "the known sprites of the mode 67 file"

# Saved as a sprite (deep sprites kept deep) and converted again: the same pixels as converting the
# original.
if [ -x "$magick" ]; then
    # (The unit tests go through every kind of sprite; these are two whole-program samples.)
    for name in hyper-icons-mode15-pal256-mask paint-nut-32bpp-90dpi; do
        for frame in 0; do
            "$build/qxconvert" --frame $frame "$fixtures/$name,ff9" "$work/direct.bmp" 2>/dev/null || continue
            "$build/qxconvert" --set Sprite.DeepSprites=1 --frame $frame "$fixtures/$name,ff9" "$work/again,ff9" || fail "$name $frame: save"
            "$build/qxconvert" "$work/again,ff9" "$work/again.bmp" || fail "$name $frame: reload"
            "$magick" "$work/direct.bmp" ppm:"$work/a.ppm"
            "$magick" "$work/again.bmp" ppm:"$work/b.ppm"
            cmp -s "$work/a.ppm" "$work/b.ppm" || fail "$name frame $frame changed through a sprite file"
        done
    done
fi

# Old-format sprites saved with NewFormat off keep their old mode numbers and ordinary masks (an
# 8 bpp picture's mask is not an alpha mask).
word_at() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }
for entry in "paint-256mono-mode28-mask-pal256 0" "paint-spritefile-mode15-8-12-mask-pal 0" \
             "paint-spritefile-mode15-8-12-mask-pal 1" "paint-spritefile-mode15-8-12-mask-pal 2" \
             "theescape-font-mode15-mask 0"; do
    read -r name frame <<<"$entry"
    "$build/qxconvert" --frame "$frame" "$fixtures/$name,ff9" "$work/kept,ff9" || { fail "$name $frame: save"; continue; }
    "$build/qxconvert" --info "$work/kept,ff9" >"$work/info"
    "$build/qxconvert" --frame "$frame" --info "$fixtures/$name,ff9" >"$work/original-info"
    original_mode=$(sed -n 3p "$work/original-info" | cut -d. -f1)
    kept_mode=$(sed -n 3p "$work/info" | cut -d. -f1)
    [ "$kept_mode" = "$original_mode" ] || fail "$name $frame: '$original_mode' became '$kept_mode'"
    grep -qx "Mask Yes. Palette Yes." "$work/info" || fail "$name $frame: $(sed -n 4p "$work/info")"
done
# Old mode numbers from 256 up are taken modulo 128: 300 is mode 44.
cp "$fixtures/pinboard-lcdtile-mode25-pal2,ff9" "$work/mode300,ff9"
printf '\x2c\x01\x00\x00' | dd of="$work/mode300,ff9" bs=1 seek=52 conv=notrunc status=none
"$build/qxconvert" --info "$work/mode300,ff9" >"$work/info" 2>&1 || fail "mode 300: $(cat "$work/info")"
grep -q "^Mode 300. " "$work/info" || fail "mode 300 not described: $(cat "$work/info")"

# The command line itself.
"$build/qxconvert" --help > "$work/help" && grep -q '^SYNOPSIS' "$work/help" || fail "--help"
status=0; "$build/qxconvert" 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "no arguments: exit status $status"
status=0; "$build/qxconvert" --frame x "$fixtures/pinboard-lcdtile-mode25-pal2,ff9" "$work/x.bmp" 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "a bad frame number: exit status $status"
status=0; "$build/qxconvert" --frame 9 "$fixtures/pinboard-lcdtile-mode25-pal2,ff9" "$work/x.bmp" 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -q "no image 9" "$work/err" || fail "a frame past the end: $status $(cat "$work/err")"
status=0; "$build/qxconvert" "$work/absent.bmp" "$work/x.bmp" 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -q "File not found ($work/absent.bmp)." "$work/err" || fail "a missing file: $(cat "$work/err")"
[ ! -e "$work/x.bmp" ] || fail "output left behind"

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "all sprite files convert"
