#!/bin/sh
# Installs the programs built in BUILD_DIR (default: build) for the current user, into
# $QUORIX_PREFIX (default: ~/.local/opt/quorix), with everything `qxinstall` adds: the data files,
# the registry entry, the menu entries "Quorix" and "Uninstall Quorix", the desktop types and the
# install log. Prints the prefix.
set -eu
build=${1:-build}
prefix=${QUORIX_PREFIX:-$HOME/.local/opt/quorix}
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "$prefix"
