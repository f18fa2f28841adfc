#!/usr/bin/env bash
# The install step: data files copied for the user, the registry entry, the install log, user
# changes kept across a reinstall, and `cmake --install` running the same step.
# Usage: install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
[ -x "$build/qxinstall" ] || { echo "qxinstall not built"; exit 77; }

mkdir -p "${QUORIX_TEST_TMP:-/tmp}"
work=$(mktemp -d "${QUORIX_TEST_TMP:-/tmp}/install.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config QUORIX_REGISTRY=$work/registry
export ASAN_OPTIONS=detect_leaks=0
target=$XDG_DATA_HOME/quorix
fail() { echo "FAIL: $*"; exit 1; }

# Shipped files, with a folder, a hidden file that is not shipped, and a name with spaces.
mkdir -p "$work/src/Palettes"
printf 'MaxMemory 64\n' >"$work/src/config.txt"
printf '12 2 4 4 0\n' >"$work/src/modes.txt"
printf 'grey\n' >"$work/src/Palettes/Grey scale.pal"
printf 'x\n' >"$work/src/.hidden"

"$build/qxinstall" --quiet "$work/src" >"$work/out" 2>&1 || { cat "$work/out"; fail "first install"; }
[ ! -s "$work/out" ] || fail "--quiet printed: $(cat "$work/out")"
cmp "$work/src/config.txt" "$target/config.txt" || fail "config.txt not copied"
cmp "$work/src/Palettes/Grey scale.pal" "$target/Palettes/Grey scale.pal" || fail "palette not copied"
[ ! -e "$target/.hidden" ] || fail "hidden file shipped"
grep -qxF "[HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix]" "$QUORIX_REGISTRY" || fail "no program key"
grep -qxF "@=\"$target\"" "$QUORIX_REGISTRY" || fail "installation directory not in the registry"

# The log: only entries the uninstaller knows, every file and folder listed, folders after files,
# the deepest folder first, then the installation directory with what is left in it, the keys last.
log=$target/install.log
grep -vqE '^(file|dir|dirw|key|link):' "$log" && fail "unknown log entries: $(grep -vE '^(file|dir|dirw|key|link):' "$log")"
for f in config.txt modes.txt "Palettes/Grey scale.pal" install.sums install.log; do
    grep -qxF "file:$target/$f" "$log" || fail "log lacks $f"
done
[ "$(grep -F "$target" "$log" | grep -E '^dirw?:')" = "dir:$target/Palettes
dirw:$target" ] || fail "folders: $(grep -E '^dirw?:' "$log")"
[ "$(grep -n '^key:HKEY_LOCAL_MACHINE\\Software\\Tarnwick\\Quorix\\$' "$log" | cut -d: -f1)" -gt \
  "$(grep -n '^dirw\?:' "$log" | tail -n 1 | cut -d: -f1)" ] || fail "keys before folders"
while IFS= read -r line; do
    case $line in
        file:*) [ -f "${line#file:}" ] || fail "listed file missing: $line" ;;
        dir:*) [ -d "${line#dir:}" ] || fail "listed folder missing: $line" ;;
    esac
done <"$log"

# The menu entry runs the program beside qxinstall, and the RISC OS types reach the desktop.
desktop=$XDG_DATA_HOME/applications/quorix.desktop
grep -qxF "Exec=\"$build/quorix\" %f" "$desktop" || fail "menu entry: $(grep Exec "$desktop")"
grep -qxF "link:$desktop" "$log" || fail "log lacks the menu entry"
grep -qxF "link:$XDG_DATA_HOME/mime/packages/quorix.xml" "$log" || fail "log lacks the types"
# The folders and caches the install made for the desktop go with it.
grep -qxF "dir:$XDG_DATA_HOME/applications" "$log" || fail "log lacks the menu folder it made"
grep -qxF "dir:$XDG_DATA_HOME/mime" "$log" || fail "log lacks the types folder it made"
if command -v update-mime-database >/dev/null; then
    grep -qxF "file:$XDG_DATA_HOME/mime/mime.cache" "$log" || fail "log lacks the MIME cache the install made"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "menu entry not valid"
fi
if command -v update-mime-database >/dev/null; then
    grep -qF ':image/x-riscos-sprite:*,ff9' "$XDG_DATA_HOME/mime/globs2" || fail "sprite type not known to the desktop"
    grep -qF ':image/png:*,b60' "$XDG_DATA_HOME/mime/globs2" || fail "PNG suffix not known to the desktop"
    grep -qF ':image/x-riscos-draw:*.drw' "$XDG_DATA_HOME/mime/globs2" || fail "Draw's second extension not known"
fi

# A reinstall keeps what the user changed, updates what they did not, and drops what no longer ships.
printf 'MaxMemory 128\n' >"$target/config.txt"
printf '13 2 2 8 0\n' >"$work/src/modes.txt"
rm "$work/src/Palettes/Grey scale.pal"
"$build/qxinstall" --quiet "$work/src" || fail "second install"
grep -qx 'MaxMemory 128' "$target/config.txt" || fail "user's config.txt replaced"
cmp "$work/src/modes.txt" "$target/modes.txt" || fail "modes.txt not updated"
[ ! -e "$target/Palettes/Grey scale.pal" ] || fail "file no longer shipped left behind"
grep -q 'Grey scale' "$target/install.log" && fail "log still lists the removed file"
# What the first install made is still listed, though it was there before the second.
grep -qxF "dir:$XDG_DATA_HOME/mime" "$log" || fail "a reinstall forgot the folder the first made"
if command -v update-mime-database >/dev/null; then
    grep -qxF "file:$XDG_DATA_HOME/mime/mime.cache" "$log" || fail "a reinstall forgot the MIME cache"
fi

# A missing data folder installs no files but still records the installation.
rm -rf "$target" "$QUORIX_REGISTRY"
"$build/qxinstall" --quiet "$work/nothing" || fail "install without data files"
grep -qxF "@=\"$target\"" "$QUORIX_REGISTRY" || fail "registry without data files"
[ -f "$target/install.log" ] || fail "no log without data files"
"$build/qxinstall" --bogus >/dev/null 2>&1 && fail "bad option accepted"

# Programs in a folder whose name needs quoting in the menu entry.
odd="$work/odd dir \$x \"q\" \\b"
mkdir -p "$odd"
printf '#!/bin/sh\n' >"$odd/quorix"
chmod +x "$odd/quorix"
"$build/qxinstall" --quiet --bin "$odd" "$work/nothing" || fail "install with an odd program folder"
grep -qxF "file:$odd/quorix" "$target/install.log" || fail "odd program not in the log"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "menu entry for the odd folder not valid: $(grep Exec "$desktop")"
fi
grep -qxF 'Exec="'"$work"'/odd dir \\$x \\"q\\" \\\\b/quorix" %f' "$desktop" || fail "odd Exec: $(grep Exec "$desktop")"

# cmake --install runs the same step for the programs and data it installs.
if [ -x "$build/quorix" ]; then
    rm -rf "$target" "$QUORIX_REGISTRY"
    prefix=$work/prefix
    cmake --install "$build" --prefix "$prefix" >"$work/cmake.out" 2>&1 || { cat "$work/cmake.out"; fail "cmake --install"; }
    grep -qxF "@=\"$target\"" "$QUORIX_REGISTRY" || fail "cmake --install wrote no registry entry"
    grep -qxF "file:$prefix/bin/quorix" "$target/install.log" || fail "programs not in the log"
    grep -qxF '@="'"$prefix"'/bin/quorix"' "$QUORIX_REGISTRY" || fail "program path not in the registry"
    if [ -d "$source/resources/data" ]; then
        for f in $(cd "$source/resources/data" && find . -type f ! -name '.*' | sed 's|^\./||'); do
            cmp "$source/resources/data/$f" "$target/$f" || fail "shipped $f not installed"
        done
    fi
fi
echo "install: ok"
