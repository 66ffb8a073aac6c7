# The Debian packages each command needs, and the one step that installs
# what is missing: as root it runs apt-get (once no other apt holds the
# package database); otherwise it prints the apt-get line and stops.

# The program and its tools (scripts/run.sh; the build by hand of README.md).
ECC16_RUN_PACKAGES="cmake make g++ pkg-config libsdl2-dev libncurses-dev libstb-dev libimagequant-dev libturbojpeg0-dev libpng-dev"
# The DOS program: zip for its release, DOSBox to run it (scripts/run-dos.sh).
ECC16_DOS_PACKAGES="$ECC16_RUN_PACKAGES zip dosbox"
# The fuzz targets, built with clang (scripts/fuzz.sh).
ECC16_FUZZ_PACKAGES="$ECC16_RUN_PACKAGES clang libclang-rt-14-dev"
# ecc16-lab-mpi: MPI to build it, mpirun to run it.
ECC16_MPI_PACKAGES="openmpi-bin libopenmpi-dev"
# Every test of scripts/test.sh but the web page's.
ECC16_TEST_PACKAGES="$ECC16_RUN_PACKAGES libgtest-dev libgmock-dev libbenchmark-dev
  dpkg-dev devscripts file lintian desktop-file-utils groff-base zip unzip
  imagemagick tmux xvfb xauth dosbox bochs bochsbios vgabios bochs-term clang libclang-rt-14-dev valgrind time binutils xdotool libx11-dev x11-utils openbox
  python3 $ECC16_MPI_PACKAGES"
# The web page: emscripten to build it, python3 to serve it; its tests add
# chromium, curl and npm (npm only where no npm is found).
ECC16_WEB_PACKAGES="$ECC16_RUN_PACKAGES emscripten python3"
ECC16_WEB_TEST_PACKAGES="$ECC16_WEB_PACKAGES chromium curl"

ecc16_install() {
  missing=""
  for package in $*; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing="$missing $package"
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are needed; install them with:"
    echo "  sudo apt-get install -y$missing"
    exit 1
  fi
  echo "installing the missing packages:$missing (apt-get, a few minutes)..." >&2
  ecc16_wait_for_apt
  apt-get -o DPkg::Lock::Timeout="$ecc16_apt_wait_s" update -qq || exit 1
  ecc16_wait_for_apt
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$ecc16_apt_wait_s" install -y -qq $missing || exit 1
}

# Another apt (an upgrade, the daily updates) may hold the package
# database: apt-get is started once it lets go, rather than failing at
# once, and waits for it too (DPkg::Lock::Timeout, which apt-get update
# does not take for the lists' lock). ECC16_APT_WAIT_S says how long, in
# seconds (default: half an hour).
ecc16_apt_wait_s=${ECC16_APT_WAIT_S:-1800}
ecc16_wait_for_apt() {
  case $ecc16_apt_wait_s in
    ""|*[!0-9]*) echo "ECC16_APT_WAIT_S must be a whole number of seconds, not '$ecc16_apt_wait_s'" >&2; exit 2 ;;
  esac
  ecc16_waited_s=0
  while ecc16_holder=$(ecc16_apt_lock_held); do
    [ $ecc16_waited_s -eq 0 ] &&
      echo "another program holds $ecc16_holder (another apt at work): waiting for it, up to $ecc16_apt_wait_s s..." >&2
    if [ $ecc16_waited_s -ge "$ecc16_apt_wait_s" ]; then
      echo "$ecc16_holder is still held after $ecc16_apt_wait_s s: giving up (ECC16_APT_WAIT_S sets the wait)" >&2
      exit 1
    fi
    sleep 1
    ecc16_waited_s=$((ecc16_waited_s + 1))
  done
  [ $ecc16_waited_s -eq 0 ] || echo "the package database is free: installing" >&2
}
# The first of apt's and dpkg's locks that a process holds (the kernel's
# /proc/locks names a locked file by its device and inode); false if none.
ecc16_apt_lock_held() {
  eval "$(apt-config shell ecc16_lists Dir::State::Lists/d ecc16_dpkg_status Dir::State::status/f \
    ecc16_archives Dir::Cache::Archives/d)"
  for ecc16_lock in "${ecc16_dpkg_status%/*}/lock-frontend" "${ecc16_dpkg_status%/*}/lock" "${ecc16_lists}lock" \
      "${ecc16_archives}lock"; do
    ecc16_lock_file=$(stat -c '%Hd %Ld %i' "$ecc16_lock" 2>/dev/null) || continue
    # shellcheck disable=SC2086
    grep -q " $(printf '%02x:%02x:%s' $ecc16_lock_file) " /proc/locks && { echo "$ecc16_lock"; return 0; }
  done
  return 1
}

# The parallel jobs of a build or a test run: JOBS when set (a whole number
# from 1 to ECC16_MOST_JOBS), else the cores. Beyond some 65,000 make's
# job server cannot hand out its tokens and the build waits for ever.
ECC16_MOST_JOBS=1024
ecc16_jobs() {
  case ${JOBS:-} in
    "") nproc; return ;;
    *[!0-9]*|0*) ;;
    *) [ ${#JOBS} -le ${#ECC16_MOST_JOBS} ] && [ "$JOBS" -le $ECC16_MOST_JOBS ] && { echo "$JOBS"; return 0; } ;;
  esac
  echo "JOBS must be a whole number from 1 to $ECC16_MOST_JOBS, not '$JOBS'" >&2
  return 2
}
