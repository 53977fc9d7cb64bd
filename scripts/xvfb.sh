# Sourced: ensure_display starts Xvfb and twm when no X display is reachable.
ensure_display()
{
    if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
        return
    fi
    local n=97
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
    local xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    twm >/dev/null 2>&1 &
    local twm_pid=$!
    cleanup_pids+=("$twm_pid" "$xvfb_pid")
}
