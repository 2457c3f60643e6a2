#!/usr/bin/env bash
# run-flow.sh --flow FILE --work DIR [--printer-sim PROGRAM] [--lang ID]
#             --program COMMAND... [--reference COMMAND...]
#
# Runs one scripted flow through the utility's scripted mode and checks it.
#
# FILE holds the flow: the commands of the scripted mode, one a line (the
# program skips comments itself), and "# expect: LINE" lines, each a result
# line that the run must print, and "# expect-ID: LINE" lines, which only
# the run in the language ID must print (the page's own texts: its boxes,
# its list items, the `tree` lines); the run is in 0409 unless --lang names
# another, which both programs are given. COMMAND is the program with the options of
# its own (a Windows program under Wine is "env ... wine larkspur.exe"); the
# script adds --script and --data buzzer.dat, and with --printer-sim a
# printer-sim process of its own for each run (on a free loopback port)
# and --printer tcp://127.0.0.1:PORT.
#
# Each run starts in a new empty folder under DIR (program/, reference/), so
# the files the flow names are relative to it. With --reference, the same
# flow also runs through the reference program, and both runs must print the
# same result lines and leave the same files with the same bytes: that is
# how the Windows host is held to the terminal utility's behaviour.
#
# One difference is expected and taken out before the comparison: the page's
# own window class in the `tree` lines. On Windows the page is a real dialog
# made from the module's resource, of the system's dialog class #32770; the
# Linux toolkit's form view has a class of its own.
#
# Exit status 0 when every check held; otherwise 1, with the reason and the
# output on standard error.
set -uo pipefail

flow="" work="" sim="" language=0409 lang_option=()
program=() reference=()
target=""
while [ $# -gt 0 ]; do
    case "$1" in
        --flow) flow=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --printer-sim) sim=$2; shift 2 ;;
        --lang) language=$2; lang_option=(--lang "$2"); shift 2 ;;
        --program) target=program; shift ;;
        --reference) target=reference; shift ;;
        *)
            case "$target" in
                program) program+=("$1") ;;
                reference) reference+=("$1") ;;
                *) echo "run-flow: unexpected argument '$1'" >&2; exit 2 ;;
            esac
            shift ;;
    esac
done
[ -n "$flow" ] && [ -n "$work" ] && [ ${#program[@]} -gt 0 ] || {
    echo "usage: run-flow.sh --flow FILE --work DIR [--printer-sim PROGRAM] --program COMMAND... [--reference COMMAND...]" >&2
    exit 2
}
# A program named by its path must be there (the Windows build compares with
# the programs of the plain Linux build, which is built first).
for needed in "$flow" "$sim" "${reference[0]:-}"; do
    if [ -n "$needed" ] && [ "${needed#/}" != "$needed" ] && [ ! -e "$needed" ]; then
        echo "run-flow: $needed does not exist (build the plain Linux build first: scripts/build build/plain)" >&2
        exit 1
    fi
done
[ -f "$flow" ] || { echo "run-flow: no flow file $flow" >&2; exit 2; }

failed=0
fail() {
    echo "run-flow: $*" >&2
    failed=1
}

# run NAME COMMAND...: the flow through one program, in WORK/NAME.
run() {
    local name=$1
    shift
    local dir="$work/$name" printer=() sim_pid=""
    rm -rf "$dir"
    mkdir -p "$dir"
    if [ -n "$sim" ]; then
        "$sim" --port 0 > "$work/$name.sim" 2>&1 &
        sim_pid=$!
        local port=""
        for _ in $(seq 1 100); do
            port=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/$name.sim")
            [ -n "$port" ] && break
            sleep 0.05
        done
        [ -n "$port" ] || { fail "printer-sim did not start: $(cat "$work/$name.sim")"; kill "$sim_pid"; return; }
        printer=(--printer "tcp://127.0.0.1:$port")
    fi
    (cd "$dir" && timeout 150 "$@" --script --data buzzer.dat "${lang_option[@]}" "${printer[@]}" < "$flow" > ../"$name.out" 2> ../"$name.err")
    local status=$?
    [ -n "$sim_pid" ] && { kill "$sim_pid" 2> /dev/null; wait "$sim_pid" 2> /dev/null; }
    [ "$status" -eq 0 ] || fail "$name exited with status $status; its standard error:"$'\n'"$(cat "$work/$name.err")"
    while IFS= read -r line; do
        grep -qxF -- "$line" "$work/$name.out" || fail "$name did not print the line: $line"
    done < <(sed -n -e 's/^# expect: //p' -e "s/^# expect-$language: //p" "$flow")
}

# The result lines with the page's window class taken out (see above).
comparable() { sed -E 's/^(window: 10 )(#32770|PlatformFormView) /\1PAGE /' "$1"; }

run program "${program[@]}"
if [ ${#reference[@]} -gt 0 ]; then
    run reference "${reference[@]}"
    if ! diff -u <(comparable "$work/reference.out") <(comparable "$work/program.out") > "$work/lines.diff"; then
        fail "the result lines differ from the reference's (- reference, + program):"$'\n'"$(cat "$work/lines.diff")"
    fi
    files_program=$(cd "$work/program" && find . -type f | sort)
    files_reference=$(cd "$work/reference" && find . -type f | sort)
    [ "$files_program" = "$files_reference" ] ||
        fail "the runs left different files: program: $(echo $files_program), reference: $(echo $files_reference)"
    for file in $files_reference; do
        [ -f "$work/program/$file" ] || continue
        cmp -s "$work/reference/$file" "$work/program/$file" || fail "$file differs from the reference's"
    done
fi

if [ "$failed" -ne 0 ]; then
    echo "--- program's result lines:" >&2
    cat "$work/program.out" >&2
    exit 1
fi
same=""
[ ${#reference[@]} -gt 0 ] && same=", the same as the reference program's"
echo "flow $(basename "$flow") in $language: $(grep -c . "$work/program.out") result lines as expected$same"
