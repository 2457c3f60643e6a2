#!/usr/bin/env bash
# screenshot-help.sh SCRIPT: `SCRIPT --help` prints its usage, naming the
# build folder's and the jobs' settings, on standard output with status 0,
# and starts nothing (no build, no Wine); an unknown option is refused with
# status 2 and the usage on standard error.
set -uo pipefail
script=$1
out=$("$script" --help 2> err.txt)
status=$?
failed=0
[ "$status" -eq 0 ] || { echo "screenshot-help: --help ended with status $status" >&2; failed=1; }
for word in "usage: scripts/win-screenshot" WIN_BUILD JOBS; do
    grep -qF -- "$word" <<< "$out" || { echo "screenshot-help: the usage does not name $word" >&2; failed=1; }
done
[ ! -s err.txt ] || { echo "screenshot-help: --help wrote to standard error: $(cat err.txt)" >&2; failed=1; }
"$script" --bogus > out2.txt 2> err2.txt
status=$?
[ "$status" -eq 2 ] || { echo "screenshot-help: --bogus ended with status $status, not 2" >&2; failed=1; }
grep -qF "usage: scripts/win-screenshot" err2.txt || { echo "screenshot-help: --bogus gave no usage" >&2; failed=1; }
rm -f err.txt out2.txt err2.txt
exit "$failed"
