#!/bin/sh
# scripts/packages.sh's install while another program holds one of apt's
# and dpkg's locks (a private set of them, through APT_CONFIG): it says
# which and waits, starting apt-get only once the lock is let go, and gives
# up with status 1 after ECC16_APT_WAIT_S (refused, status 2, where it is
# no whole number); apt-get itself is told to wait as long
# (DPkg::Lock::Timeout). apt-get, dpkg-query and id are stubs.
#
#   apt_lock_test.sh SOURCE_DIR
set -u
source_dir=$(cd "$1" && pwd) || exit 1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ecc16-apt-lock-test.XXXXXX") || exit 1
holder=""
trap '[ -n "$holder" ] && kill $holder 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$scratch/stubs" "$scratch/dpkg" "$scratch/lists" "$scratch/archives" || exit 1
cat > "$scratch/apt.conf" <<EOF
Dir::State::status "$scratch/dpkg/status";
Dir::State::Lists "$scratch/lists/";
Dir::Cache::Archives "$scratch/archives/";
EOF
export APT_CONFIG="$scratch/apt.conf"
printf '#!/bin/sh\necho "apt-get $*" >> "%s/calls.txt"\n' "$scratch" > "$scratch/stubs/apt-get"
printf '#!/bin/sh\nexit 1\n' > "$scratch/stubs/dpkg-query"
printf '#!/bin/sh\necho 0\n' > "$scratch/stubs/id"
chmod +x "$scratch"/stubs/*
install() {  # ECC16_APT_WAIT_S, in the background when "&" follows
    PATH="$scratch/stubs:$PATH" ECC16_APT_WAIT_S=$1 \
        sh -c '. "$1/scripts/packages.sh"; ecc16_install cmake' sh "$source_dir" > /dev/null 2> "$scratch/err" < /dev/null
}
hold() {  # LOCK: held by another process until release
    rm -f "$scratch/held" "$scratch/release"
    : > "$1" || exit 1
    flock "$1" sh -c 'touch "$1/held"; until [ -e "$1/release" ]; do sleep 0.1; done; echo released >> "$1/calls.txt"' \
        sh "$scratch" &
    holder=$!
    for tenth in $(seq 600); do [ -e "$scratch/held" ] && return 0; sleep 0.1; done
    fail "flock never took $1"
}

# No lock held: apt-get at once, told to wait as long.
rm -f "$scratch/calls.txt"
install 900 || fail "no lock held: status $?: $(cat "$scratch/err")"
grep -q waiting "$scratch/err" && fail "no lock held, and yet: $(cat "$scratch/err")"
[ "$(grep -c '^apt-get -o DPkg::Lock::Timeout=900 ' "$scratch/calls.txt")" = 2 ] ||
    fail "apt-get is not told to wait: $(cat "$scratch/calls.txt")"

# Each lock held, then let go: the wait is told, apt-get comes after.
for lock in dpkg/lock-frontend dpkg/lock lists/lock archives/lock; do
    rm -f "$scratch/calls.txt"
    hold "$scratch/$lock"
    install 900 &
    script=$!
    for tenth in $(seq 600); do grep -q waiting "$scratch/err" 2>/dev/null && break; sleep 0.1; done
    grep -q "holds $scratch/$lock (another apt at work): waiting for it" "$scratch/err" ||
        fail "$lock held: no word of the wait: $(cat "$scratch/err")"
    [ -e "$scratch/calls.txt" ] && fail "$lock held: apt-get ran: $(cat "$scratch/calls.txt")"
    touch "$scratch/release"
    wait $holder
    holder=""
    wait $script || fail "$lock let go: status $?: $(cat "$scratch/err")"
    [ "$(head -n 1 "$scratch/calls.txt")" = released ] && [ "$(grep -c '^apt-get ' "$scratch/calls.txt")" = 2 ] ||
        fail "$lock: apt-get did not wait for it: $(cat "$scratch/calls.txt")"
done

# A wait that is no whole number of seconds is refused before apt-get.
for wait in abc -1 1.5 " 5"; do
    rm -f "$scratch/calls.txt"
    install "$wait"
    status=$?
    [ $status -eq 2 ] || fail "ECC16_APT_WAIT_S='$wait': status $status, not 2"
    grep -q "ECC16_APT_WAIT_S must be a whole number" "$scratch/err" || fail "ECC16_APT_WAIT_S='$wait': no word of it"
    [ -e "$scratch/calls.txt" ] && fail "ECC16_APT_WAIT_S='$wait': apt-get ran"
done

# Held on: given up after the wait, apt-get never run.
rm -f "$scratch/calls.txt"
hold "$scratch/dpkg/lock-frontend"
install 2
status=$?
[ $status -eq 1 ] || fail "held on: status $status, not 1"
grep -q "still held after 2 s: giving up" "$scratch/err" || fail "held on: no word of giving up: $(cat "$scratch/err")"
[ -e "$scratch/calls.txt" ] && fail "held on: apt-get ran: $(cat "$scratch/calls.txt")"
touch "$scratch/release"
wait $holder
holder=""
echo "ok: the install waits for each of apt's locks, and gives up after ECC16_APT_WAIT_S"
