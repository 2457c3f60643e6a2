#!/usr/bin/env bash
# windowed-flow.sh --work DIR --expect FILE [--data FILE] [--lang ID]
#                  [--status N] [--stderr TEXT] [--then FILE SCRIPT]
#                  [--printer-sim PROGRAM SETTING...]
#                  --program COMMAND... --driver COMMAND... -- ACTION...
#
# The Windows host in its windowed mode, played from another process by
# winhost_driver (menu commands, clicks, answers to the real message boxes):
# starts PROGRAM (with --data FILE, buzzer.dat unless given, in a new folder
# DIR, in the language ID when given, and with --printer-sim a printer-sim process with the given settings
# on a free loopback port, reached over TCP), runs the driver's ACTIONs, and
# checks that the driver printed exactly the lines of FILE, that the program ended with status N (0 unless
# given) and that its standard error holds TEXT when given. Exit status 0
# when all of it held.
#
# The action remove-data-folder, between two of the driver's, removes the
# data file's folder from under the running program, as a folder that goes
# away does: the driver stops there and a second one plays the rest (which
# begins with start).
#
# With --then, once the window has ended, PROGRAM runs SCRIPT (scripted-mode
# lines separated by ';') on the data file FILE of DIR, and each line it
# prints is checked too, as "then: LINE": what the window left in a file.
set -uo pipefail

work="" expect="" sim="" settings=() program=() driver=() actions=()
data=buzzer.dat want_status=0 want_stderr="" language=()
then_data="" then_script=""
target=""
while [ $# -gt 0 ]; do
    case "$target:$1" in
        *:--work) work=$2; shift 2 ;;
        *:--expect) expect=$2; shift 2 ;;
        *:--data) data=$2; shift 2 ;;
        *:--lang) language=(--lang "$2"); shift 2 ;;
        *:--status) want_status=$2; shift 2 ;;
        *:--stderr) want_stderr=$2; shift 2 ;;
        *:--then) then_data=$2; then_script=$3; shift 3 ;;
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

mkdir -p "$(dirname "$data")"
timeout 150 "${program[@]}" --data "$data" "${language[@]}" "${printer[@]}" > program.out 2> program.err &
program_pid=$!
# The driver's runs, one for each stretch between two remove-data-folder.
driver_status=0
: > driver.out
stretch=()
for action in "${actions[@]}" ""; do
    if [ -n "$action" ] && [ "$action" != remove-data-folder ]; then
        stretch+=("$action")
        continue
    fi
    if [ ${#stretch[@]} -gt 0 ]; then
        timeout 150 "${driver[@]}" "${stretch[@]}" >> driver.out 2>> driver.err || { driver_status=$?; break; }
    fi
    stretch=()
    [ "$action" = remove-data-folder ] && rm -rf "$(dirname "$data")"
done
[ "$driver_status" -eq 0 ] || kill "$program_pid" 2> /dev/null
wait "$program_pid"
program_status=$?
if [ -n "$then_data" ]; then
    if [ -f "$then_data" ]; then
        tr ';' '\n' <<< "$then_script" |
            timeout 150 "${program[@]}" --script --data "$then_data" "${printer[@]}" 2> then.err | sed 's/^/then: /' >> driver.out
    else
        echo "then: $then_data does not exist" >> driver.out
    fi
fi
[ -n "$sim_pid" ] && { kill "$sim_pid" 2> /dev/null; wait "$sim_pid" 2> /dev/null; }

failed=0
[ "$driver_status" -eq 0 ] || { echo "windowed-flow: the driver failed: $(cat driver.err)" >&2; failed=1; }
[ "$program_status" -eq "$want_status" ] || { echo "windowed-flow: the program ended with status $program_status, not $want_status: $(cat program.err)" >&2; failed=1; }
if [ -n "$want_stderr" ] && ! grep -qF -- "$want_stderr" program.err; then
    echo "windowed-flow: the program's standard error lacks \"$want_stderr\": $(cat program.err)" >&2
    failed=1
fi
if ! diff -u "$expect" driver.out > driver.diff; then
    echo "windowed-flow: the window said other things (- expected, + seen):" >&2
    cat driver.diff >&2
    failed=1
fi
[ "$failed" -eq 0 ] || exit 1
echo "windowed flow $(basename "$expect" .expected): $(wc -l < driver.out) lines as expected"
