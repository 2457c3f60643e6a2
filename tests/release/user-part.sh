#!/usr/bin/env bash
# user-part.sh SOURCE-DIR: the install step's documents script
# (cmake/InstallDocs.cmake, run as the install step runs it) on READMEs of
# its own: the user part it ships from well-formed marks (with CR LF line
# ends in the Windows form, LF elsewhere), and the install it
# stops, naming the fault, for marks that are missing, left open, nested or
# closing nothing, for a link to no file of the tree, and for a notice whose
# file no Debian package owns.
set -uo pipefail
[ -f "${1:-}/cmake/InstallDocs.cmake" ] || { echo "usage: user-part.sh SOURCE-DIR" >&2; exit 2; }
script=$(cd "$1" && pwd)/cmake/InstallDocs.cmake
work=$(mktemp -d "${TMPDIR:-/tmp}/user-part.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "user-part: $*" >&2; failed=1; }

# install CASE README-TEXT [NOTICES]: installs with that README (and those
# notice entries) into $work/CASE/prefix, with the settings of the array
# extra (-DNAME=VALUE) besides; the script's messages in $work/CASE/out.
extra=()
install() {
    mkdir -p "$work/$1/tree/docs"
    printf '%s' "$2" > "$work/$1/tree/README.md"
    printf 'picture' > "$work/$1/tree/docs/shown.png"
    cmake -DBZ_DOCS_README="$work/$1/tree/README.md" -DBZ_DOCS_WORK="$work/$1/work" \
          -DCMAKE_INSTALL_PREFIX="$work/$1/prefix" -DBZ_DOCS_DESTINATION=doc -DBZ_DOCS_NOTICES="${3:-}" \
          -DBZ_LICENSE_FILE= -DBZ_DOCS_DEBIAN=OFF -DBZ_DOCS_PACKAGE=larkspur-buzzer -DBZ_DOCS_VERSION=1.2.3 \
          -DBZ_DOCS_SYSTEM=test "${extra[@]}" -P "$script" > "$work/$1/out" 2>&1
}

# Two parts, and the marks' words inside a sentence, which are text.
readme=$'# The title\n\nDevelopers only.\n<!-- user-part: for users -->\n## Use it\n\nSee ![it](docs/shown.png).\nThe marks `<!-- /user-part -->` and `<!-- user-part -->` stay.\n<!-- /user-part -->\n## Build it\n\nNot shipped.\n<!-- user-part -->\n## Ask for help\n<!-- /user-part -->\nNot shipped either.\n'
expected=$'# The title\n\n## Use it\n\nSee ![it](docs/shown.png).\nThe marks `<!-- /user-part -->` and `<!-- user-part -->` stay.\n\n## Ask for help\n'
if install good "$readme"; then
    [ "$(cat "$work/good/prefix/doc/README.md")" = "${expected%$'\n'}" ] ||
        fail "the user part shipped is not the marked text: $(cat "$work/good/prefix/doc/README.md")"
    cmp -s "$work/good/prefix/doc/docs/shown.png" "$work/good/tree/docs/shown.png" ||
        fail "the picture the user part shows was not installed beside it"
    [ -f "$work/good/prefix/doc/THIRD-PARTY-NOTICES" ] || fail "no THIRD-PARTY-NOTICES beside the README"
else
    fail "well-formed marks stopped the install: $(cat "$work/good/out")"
fi

# The Windows form: the same README with CR LF line ends, and the notices
# and the licence too; a licence that has CR LF already gets no second CR.
printf 'The licence.\r\n\r\nIts last line.\r\n' > "$work/licence-crlf"
extra=(-DBZ_DOCS_CRLF=ON -DBZ_LICENSE_FILE="$work/licence-crlf")
if install crlf "$readme"; then
    cmp -s "$work/crlf/prefix/doc/README.md" <(printf '%s\n' "${expected%$'\n'}" | sed 's/$/\r/') ||
        fail "the README's Windows form is not the user part with CR LF: $(od -c "$work/crlf/prefix/doc/README.md" | head -5)"
    for document in THIRD-PARTY-NOTICES LICENSE; do
        file=$work/crlf/prefix/doc/$document
        [ -s "$file" ] && [ "$(grep -c $'\r$' "$file")" -eq "$(wc -l < "$file")" ] &&
            [ "$(tr -cd '\r' < "$file" | wc -c)" -eq "$(wc -l < "$file")" ] ||
            fail "$document's Windows form has lines without CR LF, or a CR too many"
    done
    cmp -s "$work/crlf/prefix/doc/LICENSE" "$work/licence-crlf" ||
        fail "a licence with CR LF was not shipped as it is: $(od -c "$work/crlf/prefix/doc/LICENSE" | head -3)"
else
    fail "the Windows form stopped the install: $(cat "$work/crlf/out")"
fi
# Elsewhere the lines end as in the tree.
if grep -q $'\r' "$work/good/prefix/doc/README.md" "$work/good/prefix/doc/THIRD-PARTY-NOTICES"; then
    fail "the documents got CR LF where the system's text has LF"
fi
extra=()

# Each fault: the README, then the words the refusal must hold.
faults=(
    none $'# T\n\nNo marks at all.\n' 'marks no user part'
    open $'# T\n<!-- user-part -->\n## Use it\n' 'opens and never closes'
    nested $'# T\n<!-- user-part -->\nA\n<!-- user-part -->\nB\n<!-- /user-part -->\n' 'opens inside another one'
    stray $'# T\n<!-- user-part -->\nA\n<!-- /user-part -->\nB\n<!-- /user-part -->\n' 'closes that never opened'
    missing $'# T\n<!-- user-part -->\n![gone](docs/gone.png)\n<!-- /user-part -->\n' 'links docs/gone.png, which is no file'
    outside $'# T\n<!-- user-part -->\n[up](../tree/README.md)\n<!-- /user-part -->\n' 'links ../tree/README.md, which is no file'
)
for ((i = 0; i < ${#faults[@]}; i += 3)); do
    name=${faults[i]}
    if install "$name" "${faults[i + 1]}"; then
        fail "$name: the install went on: $(cat "$work/$name/prefix/doc/README.md" 2> /dev/null)"
    elif ! tr '\n' ' ' < "$work/$name/out" | sed 's/  */ /g' | grep -qF "${faults[i + 2]}"; then
        fail "$name: the refusal does not say '${faults[i + 2]}': $(cat "$work/$name/out")"
    fi
    [ ! -e "$work/$name/prefix/doc/README.md" ] || fail "$name: a README was shipped all the same"
done
# A notice that cannot be taken stops the install too.
good_readme=$'# T\n<!-- user-part -->\nA\n<!-- /user-part -->\n'
if install unowned "$good_readme" "a library of nobody's|$work/unowned/libnobody.a"; then
    fail "a notice no Debian package gives did not stop the install"
else
    tr '\n' ' ' < "$work/unowned/out" | sed 's/  */ /g' | grep -qF "No Debian package owns $work/unowned/libnobody.a" ||
        fail "the refusal of the unowned notice does not name its file: $(cat "$work/unowned/out")"
fi
[ ! -e "$work/unowned/prefix/doc/THIRD-PARTY-NOTICES" ] || fail "notices were shipped without the unowned one"
exit "$failed"
