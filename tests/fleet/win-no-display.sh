#!/usr/bin/env bash
# win-no-display.sh WORK COMMAND...: the Windows program (COMMAND is "env ...
# wine larkspur.exe") started without an X display, where Wine can make no
# window: its scripted mode, which every child of the many-printers mode
# is, says plainly that the session cannot make windows and ends with exit
# status 1, before any command, instead of answering each as if the page
# were merely missing; and --printers, whose children are such, gives that
# sentence as each printer's reason.
set -uo pipefail
work=$1
shift
rm -rf "$work"
mkdir -p "$work"
expected="larkspur: this session cannot make windows (its window station or desktop takes none, or there is no display), and the plug-in's page is a window"
failed=0
fail() {
    echo "win-no-display: $*" >&2
    failed=1
}

printf 'click 1002\nrecord\n' | env -u DISPLAY "$@" --script --no-data-file --clock virtual > "$work/out.txt" 2> "$work/err.txt"
status=$?
[ "$status" -eq 1 ] || fail "the scripted mode exited with status $status, not 1"
# Standard error is in text mode there, with CR LF line ends.
[ ! -s "$work/out.txt" ] || fail "the scripted mode answered commands: $(cat "$work/out.txt")"
tr -d "\r" < "$work/err.txt" | grep -qxF "$expected" || fail "the scripted mode did not say why: $(cat "$work/err.txt")"

printf '{"Setting": {"Buzzer": {"Select": "Valid"}}}\n' > "$work/doc.json"
printf 'a sim\n' > "$work/printers.txt"
(cd "$work" && env -u DISPLAY "$@" --printers printers.txt --document doc.json --data-dir data --report report.json \
    --clock virtual > printers-out.txt 2> printers-err.txt)
status=$?
[ "$status" -eq 1 ] || fail "the many-printers mode exited with status $status, not 1"
grep -qF "\"reason\": \"its process ended with status 1 before the import: ${expected#larkspur: }\"" "$work/report.json" 2> /dev/null ||
    fail "the printer's reason does not say why: $(cat "$work/report.json" "$work/printers-out.txt" 2> /dev/null)"

[ "$failed" -eq 0 ] || exit 1
echo "without a display, the scripted mode and each child of the many-printers mode say that no window can be made"
