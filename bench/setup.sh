#!/bin/sh
# Installs the peers the whole-command benchmarks run side by side with Quorix (Debian packages):
# libvips, GraphicsMagick, ImageMagick, Pillow, netpbm, the Little CMS tools and hyperfine.
# Not part of the README's commands: only the benchmarks need these.
set -eu
PACKAGES="libvips-tools graphicsmagick imagemagick python3-pil netpbm liblcms2-utils hyperfine time"
missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" != "0" ] && SUDO="sudo"
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
