#!/usr/bin/env bash
# The audio tests' own PulseAudio server: one null sink "kvnull" whose
# monitor a test records, a socket in DIR, nothing of the user's session.
#   pulse_server.sh start|stop DIR
# Without pulseaudio installed, or when it does not come up, start says so
# and succeeds: the tests that need the server skip.
set -u
command="$1"
dir="$2"
case "$command" in
start)
    rm -rf "$dir"
    mkdir -p "$dir/runtime"
    if ! command -v pulseaudio >/dev/null 2>&1; then
        echo "pulseaudio is not installed: the real-play tests skip"
        exit 0
    fi
    # -n: none of the system's configuration, only the modules named here.
    # As root it warns and runs.
    HOME="$dir" XDG_RUNTIME_DIR="$dir/runtime" PULSE_RUNTIME_PATH="$dir/runtime/pulse" \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        -L "module-null-sink sink_name=kvnull rate=44100 channels=1" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
        >"$dir/server.log" 2>&1 </dev/null &
    echo $! >"$dir/server.pid"
    for _ in $(seq 100); do
        [ -S "$dir/native" ] && exit 0
        sleep 0.1
    done
    echo "the PulseAudio server did not start: the real-play tests skip"
    cat "$dir/server.log"
    exit 0
    ;;
stop)
    if [ -f "$dir/server.pid" ]; then
        kill "$(cat "$dir/server.pid")" 2>/dev/null || true
        rm -f "$dir/server.pid"
    fi
    exit 0
    ;;
esac
echo "usage: pulse_server.sh start|stop DIR" >&2
exit 2
