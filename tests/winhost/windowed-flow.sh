#!/usr/bin/env bash
# windowed-flow.sh --work DIR --expect FILE [--printer-sim PROGRAM SETTING...]
#                  --program COMMAND... --driver COMMAND... -- ACTION...
#
# The Windows host in its windowed mode, played from another process by
# winhost_driver (menu commands, clicks, answers to the real message boxes):
# starts PROGRAM (with --data buzzer.dat in a new folder DIR, and with
# --printer-sim a printer-sim process with the given settings on a free
# loopback port, reached over TCP), runs the driver's ACTIONs, and checks
# that the driver printed exactly the lines of FILE and that the program
# ended with status 0. Exit status 0 when all of it held.
set -uo pipefail

work="" expect="" sim="" settings=() program=() driver=() actions=()
target=""
while [ $# -gt 0 ]; do
    case "$target:$1" in
        *:--work) work=$2; shift 2 ;;
        *:--expect) expect=$2; shift 2 ;;
        *:--printer-sim) sim=$2; target=settings; shift 2 ;;
        *:--program) target=program; shift ;;
        *:--driver) target=driver; shift ;;
        *:--) target=actions; shift ;;
        settings:*) settings+=("$1"); shift ;;
        program:*) program+=("$1"); shift ;;
        driver:*) driver+=("$1"); shift ;;
        actions:*) actions+=("$1"); shift ;;
        *) echo "windowed-flow: unexpected argument '$1'" >&2; exit 2 ;;
    esac
done
[ -n "$work" ] && [ -f "$expect" ] && [ ${#program[@]} -gt 0 ] && [ ${#driver[@]} -gt 0 ] || {
    echo "usage: windowed-flow.sh --work DIR --expect FILE [--printer-sim PROGRAM SETTING...] --program COMMAND... --driver COMMAND... -- ACTION..." >&2
    exit 2
}
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1

printer=() sim_pid=""
if [ -n "$sim" ]; then
    [ -x "$sim" ] || { echo "windowed-flow: $sim is missing (build the plain Linux build first)" >&2; exit 1; }
    "$sim" --port 0 "${settings[@]}" > sim.out 2>&1 &
    sim_pid=$!
    port=""
    for _ in $(seq 1 100); do
        port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' sim.out)
        [ -n "$port" ] && break
        sleep 0.05
    done
    [ -n "$port" ] || { echo "windowed-flow: printer-sim did not start: $(cat sim.out)" >&2; kill "$sim_pid"; exit 1; }
    printer=(--printer "tcp://127.0.0.1:$port")
fi

timeout 150 "${program[@]}" --data buzzer.dat "${printer[@]}" > program.out 2> program.err &
program_pid=$!
timeout 150 "${driver[@]}" "${actions[@]}" > driver.out 2> driver.err
driver_status=$?
[ "$driver_status" -eq 0 ] || kill "$program_pid" 2> /dev/null
wait "$program_pid"
program_status=$?
[ -n "$sim_pid" ] && { kill "$sim_pid" 2> /dev/null; wait "$sim_pid" 2> /dev/null; }

failed=0
[ "$driver_status" -eq 0 ] || { echo "windowed-flow: the driver failed: $(cat driver.err)" >&2; failed=1; }
[ "$program_status" -eq 0 ] || { echo "windowed-flow: the program ended with status $program_status: $(cat program.err)" >&2; failed=1; }
if ! diff -u "$expect" driver.out > driver.diff; then
    echo "windowed-flow: the window said other things (- expected, + seen):" >&2
    cat driver.diff >&2
    failed=1
fi
[ "$failed" -eq 0 ] || exit 1
echo "windowed flow $(basename "$expect" .expected): $(wc -l < driver.out) lines as expected"
