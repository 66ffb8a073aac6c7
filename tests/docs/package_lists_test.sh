#!/bin/sh
# The Debian packages are listed once, in scripts/packages.sh; whatever else
# names them must agree with those lists:
# - every `apt-get install` command of README.md and docs/ names exactly the
#   packages of one list, and README.md's is ECC16_RUN_PACKAGES;
# - every package the docs name as "Debian's package `NAME`" is in a list;
# - every package the configure names for the tests or the benchmarks
#   (CMakeLists.txt, ecc16_needs) is in ECC16_TEST_PACKAGES;
# - ECC16_TEST_PACKAGES, which scripts/test.sh installs, holds every
#   package of the run, DOS and fuzz lists, whose parts it runs.
#
#   package_lists_test.sh SOURCE_DIR
set -u
source_dir=$(cd "$1" && pwd) || exit 1
cd "$source_dir" || exit 1
. scripts/packages.sh
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
lists="ECC16_RUN_PACKAGES ECC16_DOS_PACKAGES ECC16_FUZZ_PACKAGES ECC16_TEST_PACKAGES ECC16_WEB_PACKAGES
  ECC16_WEB_TEST_PACKAGES"
sorted() { printf '%s\n' $* | sort -u | tr '\n' ' '; }
list_named() { eval "sorted \$$1"; }
every_package=$(for list in $lists; do eval "printf '%s\n' \$$list"; done | sort -u)

# The apt-get lines, the list each one matches.
apt_lines=$(grep -h '^    \(sudo \)\{0,1\}apt-get install' README.md docs/*.md | sed 's/.*apt-get install\( -y\)\{0,1\}//')
[ -n "$apt_lines" ] || fail "no apt-get install line in README.md or docs/"
echo "$apt_lines" | while IFS= read -r line; do
    packages=$(sorted $line)
    matched=""
    for list in $lists; do [ "$packages" = "$(list_named $list)" ] && matched=$list && break; done
    [ -n "$matched" ] || { echo "FAIL: an apt-get line is no list of scripts/packages.sh: $line" >&2; exit 1; }
done || status=1
readme_line=$(grep -m 1 '^    \(sudo \)\{0,1\}apt-get install' README.md | sed 's/.*apt-get install\( -y\)\{0,1\}//')
[ "$(sorted $readme_line)" = "$(list_named ECC16_RUN_PACKAGES)" ] ||
    fail "README.md's apt-get line is not ECC16_RUN_PACKAGES: $readme_line"

# Packages named in the docs' prose, across line ends.
named=$(cat README.md docs/*.md | tr '\n' ' ' | grep -o "Debian's packages\{0,1\} \`[a-z0-9.+-]*\`" |
    sed "s/.*\`\(.*\)\`/\1/")
for package in $named; do
    echo "$every_package" | grep -qx "$package" || fail "the docs name Debian's package $package, in no list"
done

# The configure's packages.
needed=$(grep -o 'ecc16_needs([A-Z0-9_]* [A-Z0-9_a-z]* "[^"]*")' CMakeLists.txt | sed 's/.*"\(.*\)")/\1/')
[ -n "$needed" ] || fail "no ecc16_needs in CMakeLists.txt"
for package in $needed; do
    printf '%s\n' $ECC16_TEST_PACKAGES | grep -qx "$package" ||
        fail "CMakeLists.txt names $package, not in ECC16_TEST_PACKAGES"
done

# What test.sh installs covers the parts it runs.
for package in $ECC16_RUN_PACKAGES $ECC16_DOS_PACKAGES $ECC16_FUZZ_PACKAGES; do
    printf '%s\n' $ECC16_TEST_PACKAGES | grep -qx "$package" || fail "$package is not in ECC16_TEST_PACKAGES"
done
[ $status -eq 0 ] && echo "ok: the package lists and what names them agree"
exit $status
