#!/usr/bin/env bash
# win-no-display.sh WORK WINE PROGRAM: the Windows program started without
# an X display, where Wine can make no window: its scripted mode, which
# every child of the many-printers mode is, says plainly that the session
# cannot make windows and ends with exit status 1, before any command,
# instead of answering each as if the page were merely missing; and
# --printers, whose children are such, gives that sentence as each
# printer's reason.
#
# In a Wine prefix and server of its own (WORK/wine), made here without a
# display: a program without one changes what the suite's shared server
# gives the programs after it, which then make no windows either.
set -uo pipefail
work=$1 wine=$2 program=$3
rm -rf "$work"
mkdir -p "$work"
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$work/wine WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
trap 'wineserver -k 2> /dev/null' EXIT
if ! wineboot -i > "$work/wineboot.log" 2>&1 || ! wineserver -w || [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "win-no-display: wineboot -i could not make a Wine prefix in $WINEPREFIX: $(tail -5 "$work/wineboot.log")" >&2
    exit 1
fi
expected="larkspur: this session cannot make windows (its window station or desktop takes none, or there is no display), and the plug-in's page is a window"
failed=0
fail() {
    echo "win-no-display: $*" >&2
    failed=1
}

printf 'click 1002\nrecord\n' | "$wine" "$program" --script --no-data-file --clock virtual > "$work/out.txt" 2> "$work/err.txt"
status=$?
[ "$status" -eq 1 ] || fail "the scripted mode exited with status $status, not 1"
# Standard error is in text mode there, with CR LF line ends.
[ ! -s "$work/out.txt" ] || fail "the scripted mode answered commands: $(cat "$work/out.txt")"
tr -d "\r" < "$work/err.txt" | grep -qxF "$expected" || fail "the scripted mode did not say why: $(cat "$work/err.txt")"

printf '{"Setting": {"Buzzer": {"Select": "Valid"}}}\n' > "$work/doc.json"
printf 'a sim\n' > "$work/printers.txt"
(cd "$work" && "$wine" "$program" --printers printers.txt --document doc.json --data-dir data --report report.json \
    --clock virtual > printers-out.txt 2> printers-err.txt)
status=$?
[ "$status" -eq 1 ] || fail "the many-printers mode exited with status $status, not 1"
grep -qF "\"reason\": \"its process ended with status 1 before the import: ${expected#larkspur: }\"" "$work/report.json" 2> /dev/null ||
    fail "the printer's reason does not say why: $(cat "$work/report.json" "$work/printers-out.txt" 2> /dev/null)"

[ "$failed" -eq 0 ] || exit 1
echo "without a display, the scripted mode and each child of the many-printers mode say that no window can be made"
