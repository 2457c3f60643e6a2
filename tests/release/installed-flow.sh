#!/usr/bin/env bash
# installed-flow.sh --build BUILD [--from install|deb|tgz|zip] [--licence FILE]
#                   [--fresh-wine-prefix] [--windows --program-runner COMMAND...]:
# installs BUILD into a fresh folder outside it, by the install step
# (cmake --install BUILD --prefix TMP, the default) or by the package CPack
# makes of it (the Debian package installed with dpkg into a throwaway root,
# its Depends met from this machine's own package database, and removed
# again at the end; the .tar.gz; the Windows .zip), and runs what was
# installed from there, started by its absolute path from another folder, as
# a user runs it:
#  - the documents: the README's user part (the source README's title and
#    what its user-part marks hold, every file it links beside it), the
#    third-party notices quoting the Debian copyright files they name, the
#    project's licence when it has one (--licence FILE installs with FILE as
#    the licence), and on Linux the Debian copyright file, the changelog and
#    each program's manual page, which must quote its --help;
#  - `larkspur --version`, and a scripted Set on the built-in printer, which
#    must store the settings, then a read of the printer, which must show
#    them;
#  - the same installation without its English language file, which must
#    stop the utility with a message that names the installation's language
#    folder: had the program read the build's files, it would have started;
#  - (Linux) the dynamic loader's trace of both programs (LD_DEBUG=files):
#    every module and library of ours comes from the prefix, and nothing is
#    read from BUILD; no RUNPATH of an installed file names BUILD;
#  - (Linux) `langcheck` on the installed language files.
# With --windows the programs are the Windows build's, run by the runner
# (Wine), in the one folder the install step makes there. With
# --fresh-wine-prefix (and --from zip) they run in a Wine prefix made for the
# test (wineboot -i, its time printed), unpacked on its drive C:, which is
# then the only drive: nothing of the build or of the machine's other files
# is within reach of a Windows program.
# Exit status 0 when everything held.
set -uo pipefail
build="" from=install windows=0 runner=() licence="" fresh_wine=0
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --from) from=$2; shift 2 ;;
        --licence) licence=$2; shift 2 ;;
        --fresh-wine-prefix) fresh_wine=1; shift ;;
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
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:[A-Z]*=//p' "$build/CMakeCache.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/installed-flow.XXXXXX")
cleanup() {
    if [ "$fresh_wine" -eq 1 ] && [ -d "$work/wine" ]; then
        WINEPREFIX=$work/wine wineserver -k 2> /dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
failed=0
fail() { echo "installed-flow: $*" >&2; failed=1; }

prefix=$work/prefix
# Where the unpacked archive goes, and the folders the programs run in.
base=$work
if [ "$fresh_wine" -eq 1 ]; then
    [ "$from" = zip ] && [ "$windows" -eq 1 ] || {
        echo "installed-flow: --fresh-wine-prefix takes --from zip --windows" >&2
        exit 2
    }
    # The test's own prefix, as a shop computer's Windows has it: none of the
    # build's prefix, its fonts or its settings.
    export WINEPREFIX=$work/wine WINEARCH=win32 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
    started=$(date +%s%N)
    if ! wineboot -i > "$work/wineboot.log" 2>&1 || ! wineserver -w || [ ! -f "$WINEPREFIX/system.reg" ]; then
        cat "$work/wineboot.log" >&2
        echo "installed-flow: wineboot -i could not make a Wine prefix in $WINEPREFIX" >&2
        exit 1
    fi
    echo "installed-flow: wineboot -i made a fresh prefix in $((($(date +%s%N) - started) / 1000000)) ms"
    # Drive C: alone: Z:, the whole Unix file system, goes.
    rm "$WINEPREFIX/dosdevices/z:" || exit 1
    base=$WINEPREFIX/drive_c
    runner=(wine)
fi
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
        # The install script takes the licence the way `cmake --install`
        # runs it, with the variable set.
        install=(cmake --install "$build" --prefix "$prefix")
        if [ -n "$licence" ]; then
            install=(cmake -DCMAKE_INSTALL_PREFIX="$prefix" -DBZ_LICENSE_FILE="$licence" -P "$build/cmake_install.cmake")
        fi
        if ! "${install[@]}" > "$work/install.log" 2>&1; then
            cat "$work/install.log" >&2
            echo "installed-flow: cmake --install failed" >&2
            exit 1
        fi
        ;;
    deb)
        deb=$(package DEB)
        package_name=$(dpkg-deb -f "$deb" Package)
        depends=$(dpkg-deb -f "$deb" Depends)
        packages=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
        for library in libc6 libstdc++6 libncursesw6 zlib1g; do
            grep -qxF "$library" <<<"$packages" || fail "the package does not depend on $library: $depends"
        done
        # A throwaway root whose package database holds what the package
        # depends on, as this machine has it: dpkg checks the Depends
        # field's versions against them, and runs no script (the package
        # has none, which installing into another root needs).
        root=$work/root
        mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
        architecture=$(dpkg-deb -f "$deb" Architecture)
        # A 32-bit package (-m32) on a 64-bit machine: the root takes its
        # architecture as this machine does.
        if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
            touch "$root/var/lib/dpkg/status"
            dpkg --root="$root" --add-architecture "$architecture" || exit 1
        fi
        for package in $packages; do
            # The package's own architecture's (this machine may have others);
            # dpkg names the file list of a package several architectures
            # share after both.
            name=$(dpkg-query -W -f='${binary:Package}' "$package:$architecture" 2> /dev/null ||
                   dpkg-query -W -f='${binary:Package}' "$package") || fail "this machine lacks $package"
            dpkg-query -s "$name" >> "$root/var/lib/dpkg/status"
            echo >> "$root/var/lib/dpkg/status"
            : > "$root/var/lib/dpkg/info/$name.list"
        done
        if ! dpkg --root="$root" --force-not-root -i "$deb" > "$work/dpkg.log" 2>&1; then
            cat "$work/dpkg.log" >&2
            echo "installed-flow: dpkg could not install $deb into $root" >&2
            exit 1
        fi
        echo "installed-flow: dpkg installed $(basename "$deb") into a throwaway root; its files:"
        dpkg --root="$root" -L "$package_name" | tee "$work/listed"
        # Everything under /usr, where the package installs, and every file
        # dpkg lists is there and is in the package.
        outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr ! -name var)
        [ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
        dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -vx / | sort > "$work/packed"
        sort "$work/listed" | diff "$work/packed" - > "$work/list.diff" ||
            fail "dpkg -L lists other files than the package holds: $(cat "$work/list.diff")"
        prefix=$root/usr
        ;;
    tgz | zip)
        generator=TGZ
        [ "$from" = tgz ] || generator=ZIP
        archive=$(package "$generator")
        mkdir -p "$base/root"
        if [ "$from" = tgz ]; then tar -xzf "$archive" -C "$base/root"; else unzip -q "$archive" -d "$base/root"; fi ||
            exit 1
        # One folder, named after the package and its version.
        top=$(cd "$base/root" && ls)
        case "$top" in
            "larkspur-buzzer-$version-"*) prefix=$base/root/$top ;;
            *) echo "installed-flow: the archive does not hold one folder larkspur-buzzer-$version-...: $top" >&2; exit 1 ;;
        esac
        ;;
    *) echo "installed-flow: --from takes install, deb, tgz or zip, not '$from'" >&2; exit 2 ;;
esac
# The licence the installation must hold: the one given, else the tree's.
[ -n "$licence" ] || licence=$source/LICENSE
[ -f "$licence" ] || licence=""
if [ "$windows" -eq 1 ]; then
    utility=$prefix/larkspur.exe
    langdir=$prefix/lang
    docdir=$prefix
    suffix=.txt
    expected=(larkspur.exe QUORLBUZZERSTG.dll BuzzerSettingEngine.dll platform.dll
              lang/0407.DAT lang/0409.DAT lang/0411.DAT README.md THIRD-PARTY-NOTICES.txt)
else
    utility=$prefix/bin/larkspur
    langdir=$prefix/share/larkspur/lang
    docdir=$prefix/share/doc/larkspur-buzzer
    suffix=""
    expected=(bin/larkspur bin/printer-sim bin/langcheck lib/larkspur/QUORLBUZZERSTG.so
              lib/larkspur/BuzzerSettingEngine.so lib/larkspur/libplatform.so share/larkspur/lang/0407.DAT
              share/larkspur/lang/0409.DAT share/larkspur/lang/0411.DAT share/doc/larkspur-buzzer/README.md
              share/doc/larkspur-buzzer/THIRD-PARTY-NOTICES share/doc/larkspur-buzzer/copyright
              share/doc/larkspur-buzzer/changelog.gz share/man/man1/larkspur.1.gz
              share/man/man1/printer-sim.1.gz share/man/man1/langcheck.1.gz)
fi
for file in "${expected[@]}"; do
    [ -f "$prefix/$file" ] || fail "the installation has no $file: $(cd "$prefix" && find . -type f | sort)"
done
[ "$failed" -eq 0 ] || exit 1

# The text files as the system reads text: on Windows every line ends with
# CR LF, the way the system's own editors expect (the tree's files have LF);
# the checks below read them with LF, from $work/text.
mkdir -p "$work/text"
text_file() { # NAME: sets text to the document NAME of $docdir as the checks below read it
    local file=$docdir/$1
    text=$file
    if [ "$windows" -eq 1 ] && [ -f "$file" ]; then
        local lines crs lfs
        lines=$(wc -l < "$file")
        crs=$(tr -cd '\r' < "$file" | wc -c)
        lfs=$(tr -cd '\n' < "$file" | wc -c)
        { [ "$lines" -gt 0 ] && [ "$(grep -c $'\r$' "$file")" -eq "$lines" ] && [ "$crs" -eq "$lfs" ] &&
            [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" = '\r\n' ]; } ||
            fail "$1 has lines that do not end with CR LF ($lines lines, $crs CRs, $lfs LFs)"
        tr -d '\r' < "$file" > "$work/text/$1"
        text=$work/text/$1
    fi
}

# The README's user part: the source README's title line, then what lies
# between each "<!-- user-part ... -->" and "<!-- /user-part -->", nothing of
# the rest (the developers' part).
text_file README.md
readme=$text
{
    head -1 "$source/README.md"
    awk '/^<!-- \/user-part -->/ { inside = 0 } inside { print } /^<!-- user-part.*-->/ { inside = 1 }' \
        "$source/README.md"
} | grep -v '^$' > "$work/user-part"
grep -v '^$' "$readme" | diff "$work/user-part" - > "$work/readme.diff" ||
    fail "the installed README is not the source README's user part: $(head -20 "$work/readme.diff")"
[ "$(wc -l < "$work/user-part")" -gt 100 ] || fail "the README's user part is $(wc -l < "$work/user-part") lines long"
for heading in '## The utility' '## The Windows host'; do
    grep -qxF "$heading" "$readme" || fail "the installed README has no '$heading'"
done
for heading in '## The two commands' '## Layout' '## Tests and benchmarks'; do
    ! grep -qxF "$heading" "$readme" || fail "the installed README holds the developers' '$heading'"
done
# Every file it links is beside it, as in the tree.
while read -r link; do
    [ -f "$docdir/$link" ] && cmp -s "$docdir/$link" "$source/$link" ||
        fail "the installed README links $link, which is not beside it as in the tree"
done < <(grep -o '](\([^):# ]*\))' "$readme" | sed 's/^](//; s/)$//' | sort -u)
grep -q '](docs/winhost.png)' "$readme" || fail "the installed README shows no picture of the Windows host"

# The notices quote every Debian copyright file they name, whole; among them
# the GCC runtime's exception and the JSON library's notice, and on Windows
# the mingw-w64 runtime's, winpthreads' and zlib's.
text_file "THIRD-PARTY-NOTICES$suffix"
notices=$text
notices_text=$(cat "$notices")
quoted=$(grep -o '^   /usr/share/doc/[^ ]*/copyright' "$notices" | sed 's/^ *//' | sort -u)
[ -n "$quoted" ] || fail "the notices name no Debian copyright file: $(head -20 "$notices")"
for copyright in $quoted; do
    [[ "$notices_text" == *"$(cat "$copyright")"* ]] || fail "the notices do not quote $copyright whole"
done
needed=('GCC RUNTIME LIBRARY EXCEPTION' 'nlohmann/json' 'Niels Lohmann')
if [ "$windows" -eq 1 ]; then
    needed+=('the mingw-w64 runtime' 'winpthreads' 'zlib' 'Jean-loup Gailly')
else
    needed+=('the GNU C library')
fi
for text in "${needed[@]}"; do
    grep -qF "$text" "$notices" || fail "the notices do not mention '$text'"
done
# And the licences of /usr/share/common-licenses they point at follow them.
grep -qx '/usr/share/common-licenses/GPL-3' "$notices" || fail "the notices do not quote the GPL-3 they name"

# The project's licence ships once there is one; nothing stands in for it.
if [ -n "$licence" ]; then
    text_file "LICENSE$suffix"
    cmp -s "$licence" "$text" || fail "the installation does not ship $licence as LICENSE$suffix"
elif [ -e "$docdir/LICENSE$suffix" ]; then
    fail "the installation ships a LICENSE$suffix, but the project has none"
fi
if [ "$windows" -eq 0 ]; then
    copyright=$docdir/copyright
    head -1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file is not in the machine-readable format: $(head -3 "$copyright")"
    grep -qE '^Copyright: [0-9]{4}(-[0-9]{4})? The Larkspur buzzer settings developers$' "$copyright" ||
        fail "the copyright file has no copyright notice of the project: $(cat "$copyright")"
    grep -q '^ THIRD-PARTY-NOTICES beside this file\.$\|THIRD-PARTY-NOTICES beside' "$copyright" ||
        fail "the copyright file does not point at the notices"
    if [ -n "$licence" ]; then
        # Quoted as a field's text: each line after a space, an empty one as ".".
        sed 's/^$/./; s/^/ /' "$licence" > "$work/licence-field"
        sed -n '/^License: /,$p' "$copyright" | tail -n +2 | diff "$work/licence-field" - > "$work/licence.diff" ||
            fail "the copyright file does not quote the licence: $(cat "$work/licence.diff")"
        ! grep -q 'not-chosen' "$copyright" || fail "the copyright file still says no licence is chosen"
    else
        grep -qx 'License: not-chosen' "$copyright" || fail "the copyright file does not say that no licence is chosen"
    fi
    # Each program's manual page quotes its --help.
    for program in larkspur printer-sim langcheck; do
        zcat "$prefix/share/man/man1/$program.1.gz" | sed -n '/^\.nf$/,/^\.fi$/p' | sed '1d; $d' |
            sed 's/^\\&//; s/\\e/\\/g' > "$work/$program.manual"
        "$prefix/bin/$program" --help > "$work/$program.help" 2>&1
        [ -s "$work/$program.help" ] && cmp -s "$work/$program.help" "$work/$program.manual" ||
            fail "the manual page of $program does not quote its --help: $(diff "$work/$program.help" "$work/$program.manual" | head -5)"
        zcat "$prefix/share/man/man1/$program.1.gz" | grep -q "^$program \\\\- ." ||
            fail "the manual page of $program has no NAME line"
    done
    zcat "$docdir/changelog.gz" | head -1 | grep -qxF "larkspur-buzzer ($version) unstable; urgency=medium" ||
        fail "the changelog's entry is not this version's: $(zcat "$docdir/changelog.gz" | head -1)"
fi

mkdir -p "$base/elsewhere"
cd "$base/elsewhere" || exit 1
if [ "$fresh_wine" -eq 1 ]; then
    # What a Windows program sees of the build: nothing.
    seen=$(wine cmd /c "if exist Z:${build//\//\\}\\CMakeCache.txt (echo reachable) else (echo unreachable)" 2>&1 | tr -d '\r')
    [ "$seen" = unreachable ] || fail "a Windows program in the fresh prefix can reach the build folder: $seen"
fi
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

# Then the utility's own read of the printer, which loads the engine module
# itself: it must find the one the installed plug-in loads, and read back
# what the Set wrote.
printf 'click 1002\nselect 1014 1\nset\nrecord\nread-printer\n' |
    run "$utility" --script --clock virtual --data buzzer.dat > set.out 2> set.err
status=$?
[ "$status" -eq 0 ] || fail "the installed utility's script ended with status $status: $(cat set.err)"
grep -qx 'select 1014 1: item 1 "Once"' set.out || fail "the installed page has no item 'Once': $(cat set.out set.err)"
grep -qx 'set: stored' set.out || fail "the installed utility's Set did not store: $(cat set.out set.err)"
grep -qx 'read-printer: shown, not stored' set.out && grep -qx 'printer: Setting/Buzzer/ErrorCount = OnlyOnce' set.out ||
    fail "the installed utility could not read the printer: $(cat set.out set.err)"
[ -s buzzer.dat ] || fail "the installed utility wrote no data file"

# Without the installation's English file the utility must stop, naming the
# installation's folder.
cp -a "$prefix" "$base/broken-installation"
if [ "$windows" -eq 1 ]; then
    broken_utility=$base/broken-installation/larkspur.exe
    broken_lang=$base/broken-installation/lang
else
    broken_utility=$base/broken-installation/bin/larkspur
    broken_lang=$base/broken-installation/share/larkspur/lang
fi
rm "$broken_lang/0409.DAT"
printf 'record\n' | run "$broken_utility" --script --clock virtual --data other.dat > broken.out 2> broken.err
status=$?
[ "$status" -ne 0 ] || fail "the utility started without its installation's 0409.DAT: it read another folder: $(cat broken.out)"
if [ "$windows" -eq 1 ]; then
    # The message names the folder the Windows way.
    grep -qiF "broken-installation" broken.err broken.out ||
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
            "$prefix"/* | "$work"/broken-installation/*) ;;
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
if [ "$from" = deb ]; then
    # Removed, the package takes every file of its own with it.
    cd "$work" || exit 1
    dpkg --root="$root" --force-not-root -r "$package_name" > "$work/remove.log" 2>&1 ||
        fail "dpkg could not remove the package from $root: $(cat "$work/remove.log")"
    left=$(cd "$root" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg*')
    [ -z "$left" ] || fail "removing the package left $left"
fi
exit "$failed"
