#!/usr/bin/env bash
# Installs what is missing, builds the release standalone application and starts it.
# Without a sound card a JACK dummy server provides the audio clock; without a display
# the window opens on a private Xvfb screen.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bash "$repo_root/scripts/install-deps.sh"

build="$repo_root/build/release"
configure_and_build "$build" Release -- Vornalis_Standalone

app="$build/Vornalis_artefacts/Release/Standalone/Vornalis"

if ! ls /dev/snd/pcmC* >/dev/null 2>&1 && ! jack_lsp >/dev/null 2>&1; then
    echo "No audio device found: starting a JACK dummy server (48 kHz, 512 frames)."
    jackd --no-realtime -d dummy -r 48000 -p 512 >/dev/null 2>&1 &
    cleanup_pids+=("$!")
    for _ in $(seq 1 50); do jack_lsp >/dev/null 2>&1 && break; sleep 0.1; done
fi

source "$repo_root/scripts/xvfb.sh"
if [ -z "${DISPLAY:-}" ]; then
    ensure_display
    echo "No display: the window is on the virtual display $DISPLAY."
fi

echo "Starting $app"
# In the background so that Ctrl+C or a kill of this script also stops JACK and Xvfb.
"$app" &
app_pid=$!
cleanup_pids+=("$app_pid")
wait "$app_pid"
