#!/usr/bin/env bash
# lintian.sh --build BUILD: makes the Debian package of BUILD with CPack and
# runs lintian on it; any error or warning fails (its notes, such as the
# hardening flags it would like, are only shown). Exit status 77 (which
# ctest counts as skipped) when lintian is not installed (scripts/setup
# installs it).
set -uo pipefail
[ "${1:-}" = --build ] && [ -f "${2:-}/CMakeCache.txt" ] || {
    echo "usage: lintian.sh --build BUILD" >&2
    exit 2
}
build=$(cd "$2" && pwd -P)
if ! command -v lintian > /dev/null; then
    echo "lintian.sh: lintian is not installed (scripts/setup installs it): the package is not checked"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/lintian.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "lintian.sh: cpack -G DEB failed" >&2
    exit 1
fi
deb=$(find "$work" -maxdepth 1 -name '*.deb')
# Status 1 is lintian's own failure to check the package, which fails too;
# 2 says that it found errors, which the tags below name.
lintian --tag-display-limit 0 "$deb" > "$work/lintian.out" 2> "$work/lintian.err"
status=$?
grep -v 'running with root privileges is not recommended' "$work/lintian.err" >&2
cat "$work/lintian.out"
if [ "$status" -eq 1 ] || [ "$status" -gt 2 ]; then
    echo "lintian.sh: lintian could not check $(basename "$deb") (status $status)" >&2
    exit 1
fi
failed=0
while read -r line; do
    echo "lintian.sh: lintian reports: $line" >&2
    failed=1
done < <(grep -E '^[EW]: ' "$work/lintian.out")
exit "$failed"
