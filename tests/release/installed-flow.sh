#!/usr/bin/env bash
# installed-flow.sh --build BUILD [--from install|deb|tgz|zip]
#                   [--windows --program-runner COMMAND...]:
# installs BUILD into a fresh folder outside it, by the install step
# (cmake --install BUILD --prefix TMP, the default) or by unpacking the
# package CPack makes of it (a Debian package unpacked with dpkg-deb -x, its
# Depends field checked; the .tar.gz; the Windows .zip), and runs what was
# installed from there, started by its absolute path from another folder, as
# a user runs it:
#  - `larkspur --version`, and a scripted Set on the built-in printer, which
#    must store the settings;
#  - the same installation without its English language file, which must
#    stop the utility with a message that names the installation's language
#    folder: had the program read the build's files, it would have started;
#  - (Linux) the dynamic loader's trace of both programs (LD_DEBUG=files):
#    every module and library of ours comes from the prefix, and nothing is
#    read from BUILD; no RUNPATH of an installed file names BUILD;
#  - (Linux) `langcheck` on the installed language files.
# With --windows the programs are the Windows build's, run by the runner
# (Wine), in the one folder the install step makes there.
# Exit status 0 when everything held.
set -uo pipefail
build="" from=install windows=0 runner=()
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --from) from=$2; shift 2 ;;
        --windows) windows=1; shift ;;
        --program-runner) shift; runner=("$@"); break ;;
        *) echo "installed-flow: unexpected argument '$1'" >&2; exit 2 ;;
    esac
done
[ -n "$build" ] && [ -f "$build/CMakeCache.txt" ] || {
    echo "usage: installed-flow.sh --build BUILD [--windows --program-runner COMMAND...]" >&2
    exit 2
}
build=$(cd "$build" && pwd -P)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/installed-flow.XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "installed-flow: $*" >&2; failed=1; }

prefix=$work/prefix
package() { # GENERATOR: makes the package in $work/packages, prints its path
    if ! cpack --config "$build/CPackConfig.cmake" -G "$1" -B "$work/packages" > "$work/cpack.log" 2>&1; then
        cat "$work/cpack.log" >&2
        echo "installed-flow: cpack -G $1 failed" >&2
        exit 1
    fi
    find "$work/packages" -maxdepth 1 -type f ! -name '*.sha256' | head -1
}
case "$from" in
    install)
        if ! cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1; then
            cat "$work/install.log" >&2
            echo "installed-flow: cmake --install failed" >&2
            exit 1
        fi
        ;;
    deb)
        deb=$(package DEB)
        depends=$(dpkg-deb -f "$deb" Depends)
        for library in libc6 libstdc++6 libncursesw6 zlib1g; do
            tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$library" || fail "the package does not depend on $library: $depends"
        done
        dpkg-deb -x "$deb" "$work/root" || exit 1
        # Everything under /usr, where the package installs.
        outside=$(cd "$work/root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
        [ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
        prefix=$work/root/usr
        ;;
    tgz | zip)
        generator=TGZ
        [ "$from" = tgz ] || generator=ZIP
        archive=$(package "$generator")
        mkdir -p "$work/root"
        if [ "$from" = tgz ]; then tar -xzf "$archive" -C "$work/root"; else unzip -q "$archive" -d "$work/root"; fi ||
            exit 1
        # One folder, named after the package and its version.
        top=$(cd "$work/root" && ls)
        case "$top" in
            "larkspur-buzzer-$version-"*) prefix=$work/root/$top ;;
            *) echo "installed-flow: the archive does not hold one folder larkspur-buzzer-$version-...: $top" >&2; exit 1 ;;
        esac
        ;;
    *) echo "installed-flow: --from takes install, deb, tgz or zip, not '$from'" >&2; exit 2 ;;
esac
if [ "$windows" -eq 1 ]; then
    utility=$prefix/larkspur.exe
    langdir=$prefix/lang
    expected=(larkspur.exe QUORLBUZZERSTG.dll BuzzerSettingEngine.dll platform.dll
              lang/0407.DAT lang/0409.DAT lang/0411.DAT README.md)
else
    utility=$prefix/bin/larkspur
    langdir=$prefix/share/larkspur/lang
    expected=(bin/larkspur bin/printer-sim bin/langcheck lib/larkspur/QUORLBUZZERSTG.so
              lib/larkspur/BuzzerSettingEngine.so lib/larkspur/libplatform.so share/larkspur/lang/0407.DAT
              share/larkspur/lang/0409.DAT share/larkspur/lang/0411.DAT share/doc/larkspur-buzzer/README.md)
fi
for file in "${expected[@]}"; do
    [ -f "$prefix/$file" ] || fail "the installation has no $file: $(cd "$prefix" && find . -type f | sort)"
done
[ "$failed" -eq 0 ] || exit 1

mkdir -p "$work/elsewhere"
cd "$work/elsewhere" || exit 1
# The program as a user starts it: no library path of the build, the
# loader's trace of every file it maps (Linux) in trace.PID.
run() {
    if [ "$windows" -eq 1 ]; then
        timeout 120 "${runner[@]}" "$@"
    else
        env -u LD_LIBRARY_PATH LD_DEBUG=files LD_DEBUG_OUTPUT="$work/trace" timeout 120 "$@"
    fi
}

out=$(run "$utility" --version 2> version.err)
[ "$out" = "larkspur $version" ] || fail "larkspur --version printed '$out' (and '$(cat version.err)'), not 'larkspur $version'"

printf 'click 1002\nselect 1014 1\nset\nrecord\n' |
    run "$utility" --script --clock virtual --data "$work/elsewhere/buzzer.dat" > set.out 2> set.err
status=$?
[ "$status" -eq 0 ] || fail "the installed utility's script ended with status $status: $(cat set.err)"
grep -qx 'select 1014 1: item 1 "Once"' set.out || fail "the installed page has no item 'Once': $(cat set.out set.err)"
grep -qx 'set: stored' set.out || fail "the installed utility's Set did not store: $(cat set.out set.err)"
[ -s buzzer.dat ] || fail "the installed utility wrote no data file"

# Without the installation's English file the utility must stop, naming the
# installation's folder.
cp -a "$prefix" "$work/broken"
if [ "$windows" -eq 1 ]; then
    broken_utility=$work/broken/larkspur.exe
    broken_lang=$work/broken/lang
else
    broken_utility=$work/broken/bin/larkspur
    broken_lang=$work/broken/share/larkspur/lang
fi
rm "$broken_lang/0409.DAT"
printf 'record\n' | run "$broken_utility" --script --clock virtual --data "$work/elsewhere/other.dat" > broken.out 2> broken.err
status=$?
[ "$status" -ne 0 ] || fail "the utility started without its installation's 0409.DAT: it read another folder: $(cat broken.out)"
if [ "$windows" -eq 1 ]; then
    # The message names the folder the Windows way.
    grep -qiF "$(basename "$work")" broken.err broken.out ||
        fail "the refusal does not name the installation's folder: $(cat broken.err broken.out)"
else
    grep -qF "$broken_lang" broken.err || fail "the refusal does not name $broken_lang: $(cat broken.err)"
fi

if [ "$windows" -eq 0 ]; then
    out=$(run "$prefix/bin/langcheck" --quiet "$langdir" 0411 2>&1)
    status=$?
    [ "$status" -eq 0 ] || fail "the installed langcheck ended with status $status: $out"
    # Every file of ours the loader mapped came from the installation, and
    # the trace never names the build.
    mapped=$(cat "$work"/trace.* | sed -n 's/.*calling init: //p' |
             grep -E '/(QUORLBUZZERSTG|BuzzerSettingEngine)\.so$|/libplatform\.so' | sort -u)
    for name in QUORLBUZZERSTG.so BuzzerSettingEngine.so libplatform.so; do
        grep -q "/$name" <<<"$mapped" || fail "the loader's trace shows no $name: $mapped"
    done
    while read -r path; do
        case "$path" in
            "$prefix"/* | "$work"/broken/*) ;;
            *) fail "$path is not the installation's" ;;
        esac
    done <<<"$mapped"
    if grep -lF "$build" "$work"/trace.* > /dev/null; then
        fail "the installed programs reached the build folder: $(grep -hF "$build" "$work"/trace.* | head -3)"
    fi
    for file in "$prefix"/bin/* "$prefix"/lib/larkspur/*; do
        runpath=$(readelf -d "$file" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')
        case "$runpath" in
            *"$build"*) fail "$file keeps the build's library path: $runpath" ;;
        esac
    done
fi
exit "$failed"
