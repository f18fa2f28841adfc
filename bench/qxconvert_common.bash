# Shared by the qxconvert benchmark scripts (sourced, not run): a Release build of qxconvert and
# qxinstall in $build (configured and built when missing), the peers' checks, and a private
# installation in a temporary folder $work that goes when the script ends.
# Needs $source and $build; sets $python (Debian's, with python3-pil) and $work.
if [ ! -x "$build/qxconvert" ] || [ ! -x "$build/qxinstall" ]; then
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF >/dev/null
    cmake --build "$build" -j 2 -t qxconvert qxinstall
fi
command -v hyperfine >/dev/null || { echo "hyperfine is not installed (bench/setup.sh)"; exit 1; }
python=/usr/bin/python3
"$python" -c "import PIL" 2>/dev/null || { echo "Pillow is not installed (bench/setup.sh)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qxconvert-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache QUORIX_REGISTRY=$work/registry
"$build/qxinstall" --quiet "$source/resources/data"
