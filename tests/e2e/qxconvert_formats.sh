#!/usr/bin/env bash
# qxconvert on GIF, TIFF, JPEG and PNG files made by ImageMagick, libtiff's tools, netpbm and
# Pillow: the pixels agree with the reference decoders; Quorix's own files read back the same in
# Quorix and ImageMagick, with their dpi and masks; damaged and hostile files give an error with
# nothing left at the output.
# Usage: qxconvert_formats.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/qxconvert" ] && [ -x "$build/qxinstall" ] || { echo "qxconvert not built"; exit 77; }
[ -x /usr/bin/convert ] || { echo "ImageMagick is not installed"; exit 77; }
for tool in tiffcp tiffcrop tiff2rgba pamtotiff pnmtopng pamtogif; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
# The system's Python, with Pillow; a version manager's shim may lack it.
python=/usr/bin/python3
"$python" -c "import PIL" 2>/dev/null || { echo "Pillow is not installed"; exit 77; }

. "$source/tests/e2e/qxconvert_common.bash"
install_into_temp qxconvert_formats

status=0
for action in decode roundtrip damaged; do
    mkdir -p "$work/$action"
    echo "== $action"
    "$python" "$source/tests/e2e/qxconvert_formats.py" "$action" "$work/$action" "$build/qxconvert" || status=1
done
[ "$status" = 0 ] && echo "all files agree"
exit "$status"
