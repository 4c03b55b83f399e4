#!/usr/bin/env bash
# A virtual X display for the OpenGL tests: Xvfb on a free display number
# (it picks one itself and writes it to DIR/display), stopped by "stop".
#   xvfb_server.sh start|stop DIR
# Without Xvfb, or when it does not come up, start says so and succeeds:
# the tests that need OpenGL then report the missing context.
set -u
command="$1"
dir="$2"
case "$command" in
start)
    rm -rf "$dir"
    mkdir -p "$dir"
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "Xvfb is not installed: the OpenGL tests have no display"
        exit 0
    fi
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >"$dir/server.log" 2>&1 </dev/null &
    echo $! >"$dir/server.pid"
    for _ in $(seq 100); do
        [ -s "$dir/display" ] && exit 0
        sleep 0.1
    done
    echo "Xvfb did not start: the OpenGL tests have no display"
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
echo "usage: xvfb_server.sh start|stop DIR" >&2
exit 2
