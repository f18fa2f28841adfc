# Shared by the qxconvert scripts (sourced, not run): a private installation in a temporary folder
# that goes when the script ends, and a failure counter.
# Needs $build (with qxinstall) and $source; sets $work and defines fail().

install_into_temp() {
    local name=$1
    mkdir -p "${QUORIX_TEST_TMP:-/tmp}"
    work=$(mktemp -d "${QUORIX_TEST_TMP:-/tmp}/$name.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache QUORIX_REGISTRY=$work/registry
    export ASAN_OPTIONS=detect_leaks=0
    "$build/qxinstall" --quiet "$source/resources/data" || { echo "FAIL: install"; exit 1; }
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
