# Shared by the build scripts: ccache when present, parallelism from the core count.
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${VORNALIS_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# ccache when present; checked at build time, after install-deps.sh may have installed it.
# Relative paths and ignoring __DATE__/__TIME__ let worktrees and clean clones share cache entries.
use_ccache_if_present()
{
    launcher=()
    command -v ccache >/dev/null 2>&1 || return 0
    export CCACHE_BASEDIR="$repo_root"
    export CCACHE_SLOPPINESS="time_macros,include_file_mtime,include_file_ctime"
    export CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
}

configure_and_build() # dir build-type [cmake args...] -- [targets...]
{
    local dir="$1" type="$2"; shift 2
    local args=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    targets=("$@")
    use_ccache_if_present
    cmake -S "$repo_root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "${args[@]}" >/dev/null
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
    else
        cmake --build "$dir" -j "$jobs"
    fi
}

# Background helpers (X server, JACK) started by a script end with it.
cleanup_pids=()
cleanup() { for p in "${cleanup_pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
trap 'exit 130' INT TERM
