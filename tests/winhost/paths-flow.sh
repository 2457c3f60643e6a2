#!/usr/bin/env bash
# paths-flow.sh --work DIR --lang-dir DIR --nowhere FILE [--windows]
#               [--short-path COMMAND...] --program COMMAND...
#
# The utility's files inside a folder whose name holds German and Japanese
# characters and blanks ("Daten für Geschäft 日本語"): its data file, a batch
# document exported into it and imported back (which data-file refuses to
# replace), and its language folder (the German page must show); a text file
# a folder and a device (/dev/null, NUL) given as the data file are refused
# without a lock file left. Then the data file under a second name (a hard
# link) held by one run of the program: every other way to the same file is
# turned away while it runs (the first name, a path through "..", doubled
# slashes; on Windows also backslashes, another case, and the short 8.3 name
# that COMMAND of --short-path prints, when the system gives one), and the
# run's save through the link leaves both names on one file. Last, a data
# file FILE in a folder that cannot be made: the run starts, says first that
# the settings cannot be saved there, and keeps them with data-file.
#
# COMMAND is the program with its options (a Windows program under Wine is
# "env ... wine larkspur.exe"). Paths are handed over relative to DIR, which
# the script works in, so that both systems read them the same way.
#
# Exit status 0 when every check held; otherwise 1, with the reason on
# standard error. What the system gave as the short name is printed.
set -uo pipefail

work="" langs="" nowhere="" windows=0 program=() short=()
target=""
while [ $# -gt 0 ]; do
    case "$target:$1" in
        *:--work) work=$2; shift 2 ;;
        *:--lang-dir) langs=$2; shift 2 ;;
        *:--nowhere) nowhere=$2; shift 2 ;;
        *:--windows) windows=1; shift ;;
        *:--short-path) target=short; shift ;;
        *:--program) target=program; shift ;;
        short:*) short+=("$1"); shift ;;
        program:*) program+=("$1"); shift ;;
        *) echo "paths-flow: unexpected argument '$1'" >&2; exit 2 ;;
    esac
done
[ -n "$work" ] && [ -d "$langs" ] && [ -n "$nowhere" ] && [ ${#program[@]} -gt 0 ] || {
    echo "usage: paths-flow.sh --work DIR --lang-dir DIR --nowhere FILE [--windows] [--short-path COMMAND...] --program COMMAND..." >&2
    exit 2
}

failed=0
fail() {
    echo "paths-flow: $*" >&2
    failed=1
}

folder="Daten für Geschäft 日本語"
rm -rf "$work"
mkdir -p "$work/$folder/Sprachen"
cp "$langs"/0407.DAT "$langs"/0409.DAT "$work/$folder/Sprachen/"
cd "$work" || exit 1
data="$folder/buzzer.dat"
json="$folder/Einstellungen 設定.json"

# The whole flow in the folder: the German page from its language folder, a
# "Set" saved into the data file, an export and the import of it.
printf '%s\n' "click 1002" "set" "export $json" "import $json" "data-file $json" "tree" |
    timeout 150 "${program[@]}" --script --lang 0407 --lang-dir "$folder/Sprachen" --data "$data" \
        > first.out 2> first.err
status=$?
[ "$status" -eq 0 ] || fail "the run in the folder exited with status $status: $(cat first.err)"
for line in "click 1002: done" "set: stored" "export $json: 1" "import $json: 1"; do
    grep -qxF -- "$line" first.out || fail "the run in the folder did not print: $line"
done
grep -qF '1002 Button "Optionaler Summer" shown enabled checked' first.out ||
    fail "the page is not the German one from $folder/Sprachen"
grep -qF "error: not replaced: $json is not a data file of this utility" first.out ||
    fail "data-file did not refuse the export $json"
[ -s "$data" ] || fail "no data file $data"

# A file that is not a data file, a folder and a device are refused at start
# and leave no lock file beside them.
echo "my notes" > "$folder/Notizen.txt"
device=/dev/null
[ "$windows" -eq 1 ] && device=NUL
for refused in "$folder/Notizen.txt" "$folder/Sprachen" "$device"; do
    echo record | timeout 150 "${program[@]}" --script --lang-dir "$folder/Sprachen" --data "$refused" \
        > refused.out 2> refused.err
    status=$?
    [ "$status" -eq 1 ] || fail "a run on $refused exited with status $status instead of refusing it"
    [ ! -e "$refused.lock" ] || fail "the refused $refused left $refused.lock behind"
done
[ "$(cat "$folder/Notizen.txt")" = "my notes" ] || fail "the refused $folder/Notizen.txt was changed"
grep -qF '"Select": "Valid"' "$json" || fail "the export $json does not hold the settings"

# The same file under a second name, held by a run that waits for its script.
second="$folder/zweiter Name.dat"
ln "$data" "$second" || fail "cannot make the hard link"
rm -f holder.in
mkfifo holder.in
"${program[@]}" --script --lang-dir "$folder/Sprachen" --data "$second" < holder.in > holder.out 2> holder.err &
holder=$!
exec 3> holder.in
echo "record" >&3
for _ in $(seq 1 600); do
    grep -q '^record: ' holder.out && break
    kill -0 "$holder" 2> /dev/null || break
    sleep 0.1
done
grep -q '^record: ' holder.out || fail "the run on the second name did not start: $(cat holder.err)"

others=("$data" "$folder/Sprachen/../buzzer.dat" "$folder//buzzer.dat")
if [ "$windows" -eq 1 ]; then
    others+=("$folder\\buzzer.dat" "$folder/BUZZER.DAT")
    if [ ${#short[@]} -gt 0 ]; then
        shortName=$("${short[@]}" "$data" | tr -d '\r')
        echo "short name of $data: ${shortName:-none}"
        if [ -n "$shortName" ] && [ "$shortName" != "$data" ]; then others+=("$shortName"); fi
    fi
fi
for other in "${others[@]}"; do
    echo record | timeout 150 "${program[@]}" --script --lang-dir "$folder/Sprachen" --data "$other" \
        > other.out 2> other.err
    status=$?
    [ "$status" -eq 1 ] || fail "a second run on $other exited with status $status instead of being turned away"
    grep -qF "another larkspur is using the data file $other" other.err ||
        fail "a second run on $other did not say that the file is in use: $(cat other.err)"
done

printf '%s\n' "click 1002" "select 1014 1" "set" >&3
exec 3>&-
wait "$holder"
status=$?
[ "$status" -eq 0 ] || fail "the run on the second name exited with status $status: $(cat holder.err)"
grep -qx "set: stored" holder.out || fail "the run on the second name did not store its Set"
[ "$(stat -c %i "$data")" = "$(stat -c %i "$second")" ] ||
    fail "the save through $second replaced it with another file: the two names no longer share one"
[ "$(stat -c %h "$data")" = 2 ] || fail "$data no longer has two names"
cmp -s "$data" "$second" || fail "the two names hold different bytes"

kept="$folder/behalten.dat"
printf '%s\n' "click 1002" "menu 1" "data-file $kept" |
    timeout 150 "${program[@]}" --script --lang-dir "$folder/Sprachen" --data "$nowhere" > nowhere.out 2> nowhere.err
status=$?
[ "$status" -eq 0 ] || fail "the run on $nowhere exited with status $status: $(cat nowhere.err)"
head -n 1 nowhere.out | grep -qF "error: the settings cannot be saved in $nowhere: " ||
    fail "the run on $nowhere did not say first that the settings cannot be saved there: $(head -n 1 nowhere.out)"
grep -qxF "data-file $kept: saved" nowhere.out || fail "data-file did not keep the settings in $kept"
[ -s "$kept" ] || fail "no data file $kept"

[ "$failed" -eq 0 ] || exit 1
echo "paths-flow: the files in \"$folder\" and the data file's ${#others[@]} other names behaved"
