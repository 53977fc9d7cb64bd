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
    local twm_log
    twm_log="$(mktemp)"
    twm >/dev/null 2>"$twm_log" &
    local twm_pid=$!
    cleanup_pids+=("$twm_pid" "$xvfb_pid")
    # twm leaves at once when the server lacks its title font (xfonts-base); the window tests and
    # the application expect a window manager, so a display without one is an error, not a quiet pass.
    sleep 1
    if ! kill -0 "$twm_pid" 2>/dev/null; then
        echo "twm could not start on $DISPLAY:" >&2
        grep -v "is lacking" "$twm_log" >&2 || true
        rm -f "$twm_log"
        return 1
    fi
    rm -f "$twm_log"
}
