#!/bin/sh
# Installs every Debian package Quorix needs to build, run, test and benchmark.
# Cheap when everything is already there: apt-get is only called for what is missing.
set -eu

PACKAGES="
build-essential cmake ninja-build pkg-config git
qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
libxcb1-dev libx11-dev libx11-xcb-dev libxcb-keysyms1-dev libxfixes-dev
libpng-dev libjpeg62-turbo-dev libtiff-dev zlib1g-dev liblcms2-dev
libsane-dev sane-utils
googletest libgtest-dev libgmock-dev libbenchmark-dev
xvfb x11-utils xdotool xclip imagemagick netpbm libtiff-tools openbox
python3 python3-pil hyperfine fonts-dejavu-core poppler-utils ghostscript
desktop-file-utils shared-mime-info man-db groff-base xdg-utils
liblcms2-utils libgs-common
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" != "0" ]; then
    SUDO="sudo"
fi
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
