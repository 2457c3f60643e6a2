#!/usr/bin/env bash
# win-printers.sh --scenario NAME --work DIR --sim PROGRAM [--lang ID]
#                 --program COMMAND... --reference COMMAND...
#
# The many-printers mode of the Windows program (COMMAND is "env ... wine
# larkspur.exe") held to the Linux utility's (the reference), each run
# against printer-sim processes of its own (Linux programs, over loopback
# TCP), some of them with faults. For each run:
#   - every printer's outcome in the JSON report is the one the scenario
#     names, and is what that printer's own --verbose log shows: a stored
#     printer took one write and answered a read-back, a printer that did not
#     store refused the write or never answered a read-back, a refused
#     document and a printer not started reached no printer;
#   - the exit status is the scenario's.
# Then both runs must agree: the same table (the seconds and the ports taken
# out, blanks between columns made one), the same summary, the same report
# but for its seconds and the document's path, and the same data file for
# each printer, byte for byte.
#
# Scenarios:
#   faults      four printers, two at once: one stores, one refuses the
#               write, one stores, one never comes back from its restart;
#               then a retry of the report, which runs only the two that
#               failed, now at printers that work
#   wrong-key   a document with a key of the wrong kind: refused for every
#               printer, and nothing written to any
#   stop-after  one at a time, stopping after one failure: the first refuses
#               the write, the other two are not started
#   check       the check that writes nothing, after a Set of the first of
#               two printers: the first holds the document, the other
#               differs, and neither is written to by the check
#
# Exit status 0 when every check held; otherwise 1, with the reasons.
set -uo pipefail

scenario="" work="" sim="" language=0409
program=() reference=()
target=""
while [ $# -gt 0 ]; do
    case "$1" in
        --scenario) scenario=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --sim) sim=$2; shift 2 ;;
        --lang) language=$2; shift 2 ;;
        --program) target=program; shift ;;
        --reference) target=reference; shift ;;
        *)
            case "$target" in
                program) program+=("$1") ;;
                reference) reference+=("$1") ;;
                *) echo "win-printers: unexpected argument '$1'" >&2; exit 2 ;;
            esac
            shift ;;
    esac
done
[ -n "$scenario" ] && [ -n "$work" ] && [ -n "$sim" ] && [ ${#program[@]} -gt 0 ] && [ ${#reference[@]} -gt 0 ] || {
    echo "usage: win-printers.sh --scenario NAME --work DIR --sim PROGRAM [--lang ID] --program COMMAND... --reference COMMAND..." >&2
    exit 2
}
for needed in "$sim" "${reference[0]}"; do
    if [ ! -x "$needed" ]; then
        echo "win-printers: $needed does not exist (build the plain Linux build first: scripts/build build/plain)" >&2
        exit 1
    fi
done

failed=0
fail() {
    echo "win-printers: $*" >&2
    failed=1
}

good_document='{"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": "OnlyOnce",
    "AutoCutPattern": "PatternA", "AutoCutCount": "OnlyOnce", "PulseCommand1Pattern": "PatternA",
    "PulseCommand1Count": "OnlyOnce", "PulseCommand2Pattern": "PatternB", "PulseCommand2Count": "OnlyOnce"}}}'
wrong_document='{"Setting": {"Buzzer": {"Select": "Valid", "ErrorCount": 5}}}'

# The scenario: its printers (NAME SETTINGS...), the options of the run, the
# exit status and each printer's outcome.
sims=() options=() status="" outcomes=() document=$good_document
case "$scenario" in
    faults)
        sims=("good" "refusing write=refuse" "other" "gone restart=never" "fixed")
        list_names=(good refusing other gone)
        options=(--jobs 2)
        status=1
        outcomes=(good=stored refusing=not-stored other=stored gone=not-stored) ;;
    wrong-key)
        sims=("a" "b")
        list_names=(a b)
        document=$wrong_document
        status=1
        outcomes=(a=document-refused b=document-refused) ;;
    stop-after)
        sims=("first write=refuse" "second" "third")
        list_names=(first second third)
        options=(--jobs 1 --stop-after 1)
        status=1
        outcomes=(first=not-stored second=not-started third=not-started) ;;
    check)
        sims=("held" "fresh")
        list_names=(held fresh)
        options=(--check)
        status=1
        outcomes=(held=same fresh=differs) ;;
    *) echo "win-printers: no scenario '$scenario'" >&2; exit 2 ;;
esac

declare -A port sim_pid writes_before reads_before

# start_sims DIR: the scenario's printer-sims, each logging to DIR/NAME.log.
start_sims() {
    local dir=$1 entry name
    for entry in "${sims[@]}"; do
        read -r name settings <<< "$entry"
        # shellcheck disable=SC2086
        "$sim" --port 0 --verbose restart-ms=0 ready-ms=0 $settings > "$dir/$name.sim" 2> "$dir/$name.log" &
        sim_pid[$name]=$!
    done
    for entry in "${sims[@]}"; do
        read -r name _ <<< "$entry"
        port[$name]=""
        for _ in $(seq 1 100); do
            port[$name]=$(sed -n 's/^listening 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$dir/$name.sim")
            [ -n "${port[$name]}" ] && break
            sleep 0.05
        done
        [ -n "${port[$name]}" ] || fail "printer-sim $name did not start"
    done
}

stop_sims() {
    local name
    for name in "${!sim_pid[@]}"; do kill "${sim_pid[$name]}" 2> /dev/null; wait "${sim_pid[$name]}" 2> /dev/null; done
    sim_pid=()
}
trap stop_sims EXIT

count() { grep -c -- "$2" "$1" 2> /dev/null || true; }

# The report's "name outcome" pairs, one a line.
outcomes_of() { awk -F'"' '/^      "name": /{name=$4} /^      "outcome": /{print name, $4}' "$1"; }

# TEXT with sed's special characters escaped, to be matched as it is.
literally() { printf '%s' "$1" | sed 's/[][\\.*^$/#&]/\\&/g'; }

# The ports of this run's printers in FILE become their names, and the
# document's path, absolute in each system's own form (a reason quotes it;
# the report writes a backslash twice), becomes DOCUMENT.
without_ports() {
    local file=$1 name expression=()
    for name in "${!port[@]}"; do expression+=(-e "s/127\.0\.0\.1:${port[$name]}\b/127.0.0.1:PORT-$name/g"); done
    local unix="$dir/doc.json"
    local windows="Z:${unix//\//\\}"
    for form in "$unix" "$windows" "${windows//\\/\\\\}"; do
        expression+=(-e "s#$(literally "$form")#DOCUMENT#g")
    done
    sed "${expression[@]}" "$file"
}

# check_log DIR NAME OUTCOME: the printer's own log agrees with its outcome.
check_log() {
    local log="$1/$2.log" name=$2 outcome=$3
    local writes refused reads opens
    writes=$(count "$log" "write settings ")
    refused=$(count "$log" ": refused")
    reads=$(count "$log" "read settings")
    opens=$(count "$log" "open")
    case "$outcome" in
        stored) [ "$writes" -eq 1 ] && [ "$refused" -eq 0 ] && [ "$reads" -ge 1 ] ||
            fail "$1: $name is reported stored, but its log has $writes writes, $refused refused, $reads reads" ;;
        not-stored) [ "$writes" -ge 1 ] && { [ "$refused" -ge 1 ] || [ "$reads" -eq 0 ]; } ||
            fail "$1: $name is reported not stored, but its log has $writes writes, $refused refused, $reads reads" ;;
        document-refused) [ "$writes" -eq 0 ] || fail "$1: $name's document was refused, but its log has $writes writes" ;;
        not-started) [ "$opens" -eq 0 ] || fail "$1: $name was not started, but its log has $opens opens" ;;
        same | differs) [ "$writes" -eq "${writes_before[$name]}" ] && [ "$reads" -gt "${reads_before[$name]}" ] ||
            fail "$1: $name was checked, but its log has $writes writes (${writes_before[$name]} before) and $reads reads (${reads_before[$name]} before)" ;;
        *) fail "$1: $name has the outcome '$outcome'" ;;
    esac
}

# run NAME COMMAND...: the scenario through one program, in WORK/NAME.
run() {
    local name=$1
    shift
    local dir="$work/$name" printer expected got
    rm -rf "$dir"
    mkdir -p "$dir"
    start_sims "$dir"
    printf '%s\n' "$document" > "$dir/doc.json"
    {
        echo "# the scenario's printers"
        for printer in "${list_names[@]}"; do echo "$printer tcp://127.0.0.1:${port[$printer]}"; done
    } > "$dir/printers.txt"
    local data=(--data-dir data)
    if [ "$scenario" = check ]; then
        # The first printer is set to the document first; a check keeps no
        # data files.
        echo "held tcp://127.0.0.1:${port[held]}" > "$dir/set-printers.txt"
        (cd "$dir" && timeout 150 "$@" --printers set-printers.txt --document doc.json --data-dir data \
            --lang "$language" > set-out.txt 2> set-err.txt) || fail "$name's Set before the check failed: $(cat "$dir/set-out.txt")"
        rm -rf "$dir/data"
        data=()
    fi
    for printer in "${list_names[@]}"; do
        writes_before[$printer]=$(count "$dir/$printer.log" "write settings ")
        reads_before[$printer]=$(count "$dir/$printer.log" "read settings")
    done
    (cd "$dir" && timeout 150 "$@" --printers printers.txt --document doc.json "${data[@]}" --report report.json \
        --lang "$language" "${options[@]}" > out.txt 2> err.txt)
    local got_status=$?
    [ "$got_status" -eq "$status" ] ||
        fail "$name exited with status $got_status, not $status; its output:"$'\n'"$(cat "$dir/out.txt" "$dir/err.txt")"
    [ -f "$dir/report.json" ] || fail "$name wrote no report"
    # The document was given by a relative name; the children and the report
    # have it whole, in the system's own form.
    grep -qE '^  "document": "([A-Z]:\\\\|/)([^"]*[/\\])?'"$name"'[/\\]+doc\.json",$' "$dir/report.json" ||
        fail "$name's report does not name the document by its whole path: $(grep '"document"' "$dir/report.json")"
    for expected in "${outcomes[@]}"; do
        printer=${expected%%=*}
        got=$(outcomes_of "$dir/report.json" | sed -n "s/^$printer //p")
        [ "$got" = "${expected#*=}" ] || fail "$name: $printer's outcome is '$got', not '${expected#*=}'"
        check_log "$dir" "$printer" "$got"
    done
    # The table and the summary: everything after the blank line that ends
    # the events, with the seconds, the ports and the columns' padding out.
    sed -n '/^$/,$p' "$dir/out.txt" > "$dir/table.raw"
    without_ports "$dir/table.raw" | sed -E -e 's/ [0-9]+\.[0-9]( |$)/ SECONDS\1/' -e 's/  +/  /g' > "$dir/table.txt"
    grep -v -e '^  "document": ' -e '^      "seconds": ' "$dir/report.json" > "$dir/report.raw"
    without_ports "$dir/report.raw" > "$dir/report.txt"

    if [ "$scenario" = faults ]; then
        # A retry of what did not store: the refusing printer's name now at
        # the other printer's address, the gone one's at a printer of its own.
        {
            echo "good tcp://127.0.0.1:${port[good]}"
            echo "refusing tcp://127.0.0.1:${port[other]}"
            echo "other tcp://127.0.0.1:${port[other]}"
            echo "gone tcp://127.0.0.1:${port[fixed]}"
        } > "$dir/printers.txt"
        (cd "$dir" && timeout 150 "$@" --printers printers.txt --document doc.json --data-dir data --retry report.json \
            --report retry.json --lang "$language" > retry-out.txt 2> retry-err.txt)
        got_status=$?
        [ "$got_status" -eq 0 ] || fail "$name's retry exited with status $got_status: $(cat "$dir/retry-err.txt")"
        [ "$(outcomes_of "$dir/retry.json" | tr '\n' ' ')" = "refusing stored gone stored " ] ||
            fail "$name's retry ran other printers: $(outcomes_of "$dir/retry.json" | tr '\n' ' ')"
        [ "$(count "$dir/good.log" "write settings ")" -eq 1 ] || fail "$name's retry wrote again to a printer that stored"
        [ "$(count "$dir/other.log" "write settings ")" -eq 2 ] || fail "$name's retry did not write at the new address"
        [ "$(count "$dir/fixed.log" "write settings ")" -eq 1 ] || fail "$name's retry did not reach the fixed printer"
        sed -n '/^$/,$p' "$dir/retry-out.txt" > "$dir/retry-table.raw"
        without_ports "$dir/retry-table.raw" | sed -E -e 's/ [0-9]+\.[0-9]( |$)/ SECONDS\1/' -e 's/  +/  /g' \
            > "$dir/retry-table.txt"
    fi
    stop_sims
}

run program "${program[@]}"
run reference "${reference[@]}"

compared="table.txt report.txt"
[ "$scenario" = faults ] && compared="$compared retry-table.txt"
for file in $compared; do
    diff -u "$work/reference/$file" "$work/program/$file" > "$work/$file.diff" ||
        fail "$file differs from the reference's (- reference, + program):"$'\n'"$(cat "$work/$file.diff")"
done
data_program=$(cd "$work/program/data" 2> /dev/null && find . -type f ! -name '*.lock' | sort)
data_reference=$(cd "$work/reference/data" 2> /dev/null && find . -type f ! -name '*.lock' | sort)
[ "$data_program" = "$data_reference" ] ||
    fail "the runs left different data files: program: $(echo $data_program), reference: $(echo $data_reference)"
for file in $data_reference; do
    [ -f "$work/program/data/$file" ] || continue
    cmp -s "$work/reference/data/$file" "$work/program/data/$file" || fail "data/$file differs from the reference's"
done

if [ "$failed" -ne 0 ]; then
    echo "--- program's output:" >&2
    cat "$work/program/out.txt" "$work/program/err.txt" >&2
    exit 1
fi
echo "scenario $scenario in $language: the outcomes held to each printer's log, and the same table, report and data files as the reference's"
