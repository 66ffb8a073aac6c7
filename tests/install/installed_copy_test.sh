#!/bin/sh
# The installed copy as a user meets it, from `cmake --install` under a
# prefix or from the Debian package that cpack makes, unpacked into a
# temporary root (`dpkg-deb -x`): exactly the files expected, where they
# are expected, the manual pages and the desktop entry valid, the icons
# PNG of their sizes, the pictures those of the build; the program, run
# from a folder of its own, finds the pictures through ../share/ecc16 and
# gives the build's transcript with status 0; ecc16-pcx converts a picture;
# ecc16-explain gives the build's rows; ecc16-lab-mpi, run alone, gives
# ecc16-lab's; every program is built with Debian's hardening
# (hardening-check) and has its manual page. For each package (ecc16, and
# ecc16-lab-mpi where MPI was found): its files, its dependencies (none on
# MPI for ecc16), its synopsis and description, that apt would install it,
# and no warning or error from lintian.
#
#   installed_copy_test.sh prefix|deb BUILD_DIR LAB_BUILT(0|1) LAB_MPI_BUILT(0|1)
set -u
mode=$1
build=$(cd "$2" && pwd) || exit 1
lab_built=$3
lab_mpi_built=$4
# The installed programs, each with its manual page.
programs="ecc16 ecc16-pcx ecc16-explain"
[ "$lab_built" = 1 ] && programs="$programs ecc16-lab"
[ "$lab_mpi_built" = 1 ] && programs="$programs ecc16-lab-mpi"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-installed.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL ($mode): $*" >&2; exit 1; }

case $mode in
    prefix)
        cmake --install "$build" --prefix "$scratch/prefix" > "$scratch/install.log" 2>&1 ||
            { cat "$scratch/install.log" >&2; fail "cmake --install failed"; }
        root=$scratch/prefix ;;
    deb)
        # cpack first builds what is out of date; the build is whole here.
        cpack -G DEB -B "$scratch/package" --config "$build/CPackConfig.cmake" > "$scratch/cpack.log" 2>&1 ||
            { cat "$scratch/cpack.log" >&2; fail "cpack -G DEB failed"; }
        set -- "$scratch"/package/*.deb
        names=$(cd "$scratch/package" && ls *.deb | sed 's/_.*//' | LC_ALL=C sort | tr '\n' ' ')
        [ "$lab_mpi_built" = 1 ] && wanted="ecc16 ecc16-lab-mpi " || wanted="ecc16 "
        [ "$names" = "$wanted" ] || fail "cpack made the packages $names, not $wanted"
        # Both unpacked into one root, as both installed.
        for package in "$scratch"/package/*.deb; do
            dpkg-deb -x "$package" "$scratch/root" || fail "dpkg-deb -x $package failed"
            name=$(dpkg-deb -f "$package" Package)
            depends=$(dpkg-deb -f "$package" Depends)
            case $name in
                ecc16) libraries="libc6 libsdl2-2.0-0 libimagequant0 libstdc++6"; described='parity byte'
                    synopsis='demonstration of an error-correcting code, in text and VGA mode 13h'
                    echo "$depends" | grep -q mpi && fail "ecc16 depends on MPI: $depends"
                    dpkg-deb -c "$package" | grep -q 'ecc16-lab-mpi' && fail "ecc16 holds ecc16-lab-mpi" ;;
                ecc16-lab-mpi) libraries="libc6 libopenmpi3 libstdc++6"; described='ranks of an MPI job'
                    synopsis='error rates of the ecc16 code, measured on a cluster with MPI'
                    echo "$depends" | grep -q '\bopenmpi-bin\b' || fail "ecc16-lab-mpi does not depend on openmpi-bin (mpirun)" ;;
                *) fail "a package named $name" ;;
            esac
            for library in $libraries; do
                echo "$depends" | grep -q "\\b$library (>=" || fail "$name: Depends lacks $library: $depends"
            done
            dpkg-deb -f "$package" Description | grep -q "$described" || fail "$name: no description"
            given=$(dpkg-deb -f "$package" Description | head -n 1)
            [ "$given" = "$synopsis" ] || fail "$name: the synopsis is '$given', not '$synopsis'"
            [ "$(dpkg-deb -f "$package" Section)" = education ] || fail "$name: section $(dpkg-deb -f "$package" Section)"
            [ -z "$(dpkg-deb -c "$package" | awk '$2 != "root/root"')" ] || fail "$name: files not owned by root"
            # Installable here: apt finds every dependency (a simulation only).
            apt-get install --simulate "$package" > "$scratch/apt.log" 2>&1 && grep -q "^Inst $name " "$scratch/apt.log" ||
                { cat "$scratch/apt.log" >&2; fail "apt cannot install $name"; }
            # --fail-on names every level that fails: warning alone passes errors.
            lintian --fail-on error,warning "$package" > "$scratch/lintian.log" 2>&1 ||
                { cat "$scratch/lintian.log" >&2; fail "lintian reports a warning or an error for $name"; }
        done
        root=$scratch/root/usr
        [ -d "$scratch/root" ] && [ "$(ls "$scratch/root")" = usr ] || fail "files outside /usr" ;;
    *) fail "unknown mode" ;;
esac

# Exactly these files, and nothing else.
{
    for program in $programs; do echo "bin/$program"; echo "share/man/man1/$program.1.gz"; done
    echo share/applications/ecc16.desktop
    echo share/doc/ecc16/changelog.gz
    echo share/doc/ecc16/copyright
    if [ "$lab_mpi_built" = 1 ]; then echo share/doc/ecc16-lab-mpi/changelog.gz; echo share/doc/ecc16-lab-mpi/copyright; fi
    echo share/ecc16/hubble.pcx
    echo share/ecc16/splash.pcx
    for size in 16 32 48 64 128 256; do echo "share/icons/hicolor/${size}x${size}/apps/ecc16.png"; done
} | LC_ALL=C sort > "$scratch/expected.txt"
(cd "$root" && find . ! -type d | sed 's#^\./##' | LC_ALL=C sort) > "$scratch/found.txt"
diff "$scratch/expected.txt" "$scratch/found.txt" >&2 || fail "the installed files differ from those expected (< expected, > found)"
# Debian 12's start-up files carry no control-flow marking, so no program
# built there has it: hardening-check is told not to ask for it.
for program in $programs; do
    [ -x "$root/bin/$program" ] || fail "bin/$program is not executable"
    hardening-check --nocfprotection "$root/bin/$program" > "$scratch/hardening.log" 2>&1 ||
        { cat "$scratch/hardening.log" >&2; fail "bin/$program lacks Debian's hardening"; }
done

for picture in hubble.pcx splash.pcx; do
    cmp -s "$build/$picture" "$root/share/ecc16/$picture" || fail "share/ecc16/$picture is not the build's"
done
for program in $programs; do
    page=$program.1
    warnings=$(zcat "$root/share/man/man1/$page.gz" | groff -man -ww -z 2>&1) || fail "$page does not format"
    [ -z "$warnings" ] || fail "$page: $warnings"
done
zcat "$root/share/man/man1/ecc16.1.gz" | grep -q 'share/ecc16' || fail "ecc16(1) does not say where the pictures are"
desktop-file-validate "$root/share/applications/ecc16.desktop" || fail "the desktop entry is not valid"
grep -qx 'Exec=ecc16' "$root/share/applications/ecc16.desktop" || fail "the desktop entry does not start ecc16"
grep -qx 'Icon=ecc16' "$root/share/applications/ecc16.desktop" || fail "the desktop entry names another icon"
for size in 16 32 48 64 128 256; do
    shape=$(identify -format '%m %wx%h %A' "$root/share/icons/hicolor/${size}x${size}/apps/ecc16.png") ||
        fail "the ${size}x${size} icon does not open"
    case $shape in "PNG ${size}x${size} "[Bb]lend|"PNG ${size}x${size} True") ;;
        *) fail "the ${size}x${size} icon is $shape" ;; esac
done

# The installed program from an empty folder of its own, through a pipe,
# beside the build's program run where its pictures are.
mkdir "$scratch/elsewhere" || exit 1
cd "$scratch/elsewhere" || exit 1
printf 'Ab\n' | DISPLAY= WAYLAND_DISPLAY= timeout 60 "$root/bin/ecc16" > installed.txt 2> installed.err
status=$?
[ $status -eq 0 ] || fail "the installed program ended with status $status: $(cat installed.err)"
[ -s installed.err ] && fail "the installed program wrote to standard error: $(cat installed.err)"
(cd "$build" && printf 'Ab\n' | DISPLAY= WAYLAND_DISPLAY= timeout 60 ./ecc16) > built.txt 2>/dev/null
cmp -s built.txt installed.txt || fail "the installed program's transcript differs from the build's"
[ -z "$(ls -A | grep -v -e '^installed\.' -e '^built\.txt$')" ] || fail "the program left files in the current folder"

"$root/bin/ecc16-pcx" "$root/share/icons/hicolor/256x256/apps/ecc16.png" icon.pcx ||
    fail "the installed ecc16-pcx cannot convert a picture"
[ "$(identify -format '%m %wx%h' icon.pcx)" = "PCX 320x200" ] || fail "ecc16-pcx wrote no 320x200 PCX"
"$root/bin/ecc16-explain" --flips 3 --tsv - Ab > explained.tsv || fail "the installed ecc16-explain failed"
"$build/ecc16-explain" --flips 3 --tsv - Ab | cmp -s - explained.tsv || fail "the installed ecc16-explain's rows differ"
if [ "$lab_mpi_built" = 1 ]; then
    "$root/bin/ecc16-lab-mpi" --bsc 0.01 --quiet --tsv - > alone.tsv || fail "the installed ecc16-lab-mpi failed alone"
    "$build/ecc16-lab" --bsc 0.01 --quiet --tsv - | cmp -s - alone.tsv || fail "the installed ecc16-lab-mpi's rows differ"
fi
echo "ok ($mode): $(wc -l < "$scratch/found.txt") files, the program runs from another folder"
