#!/usr/bin/env bash
# script-unsaved.sh --work DIR --program COMMAND...: the scripted mode when
# its settings cannot be kept. PROGRAM runs a script on a data file in
# DIR/gone; once it has answered its first line the folder is removed, a
# click and a Set follow and the input ends. The run must end with status 3 and say on
# standard error which file could not be saved and that the settings are
# lost, as the terminal utility does. Exit status 0 when it did.
set -uo pipefail
work="" program=()
while [ $# -gt 0 ]; do
    case "$1" in
        --work) work=$2; shift 2 ;;
        --program) shift; program=("$@"); break ;;
        *) echo "script-unsaved: unexpected argument '$1'" >&2; exit 2 ;;
    esac
done
[ -n "$work" ] && [ ${#program[@]} -gt 0 ] || {
    echo "usage: script-unsaved.sh --work DIR --program COMMAND..." >&2
    exit 2
}
rm -rf "$work"
mkdir -p "$work/gone"
cd "$work" || exit 1
mkfifo input
timeout 120 "${program[@]}" --script --data gone/buzzer.dat < input > out.txt 2> err.txt &
pid=$!
exec 3> input
printf 'record\n' >&3
for _ in $(seq 1 600); do
    grep -q '^record: ' out.txt && break
    sleep 0.1
done
grep -q '^record: ' out.txt || { echo "script-unsaved: no answer to the first line: $(cat out.txt err.txt)" >&2; kill "$pid"; exit 1; }
rm -rf gone
printf 'click 1002\nset\n' >&3
exec 3>&-
wait "$pid"
status=$?
failed=0
[ "$status" -eq 3 ] || { echo "script-unsaved: the run ended with status $status, not 3" >&2; failed=1; }
grep -qF "larkspur: the settings could not be saved in gone/buzzer.dat: " err.txt ||
    { echo "script-unsaved: standard error does not name the data file: $(cat err.txt)" >&2; failed=1; }
grep -qF "; they are lost" err.txt || { echo "script-unsaved: standard error does not say they are lost" >&2; failed=1; }
exit "$failed"
