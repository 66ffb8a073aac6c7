# The Debian packages each command needs, and the one step that installs
# what is missing: as root it runs apt-get; otherwise it prints the apt-get
# line and stops.

# The program and its tools (scripts/run.sh; the build by hand of README.md).
ECC16_RUN_PACKAGES="cmake make g++ pkg-config libsdl2-dev libncurses-dev libstb-dev libimagequant-dev libturbojpeg0-dev libpng-dev"
# The DOS program: zip for its release, DOSBox to run it (scripts/run-dos.sh).
ECC16_DOS_PACKAGES="$ECC16_RUN_PACKAGES zip dosbox"
# The fuzz targets, built with clang (scripts/fuzz.sh).
ECC16_FUZZ_PACKAGES="$ECC16_RUN_PACKAGES clang libclang-rt-14-dev"
# Every test of scripts/test.sh but the web page's.
ECC16_TEST_PACKAGES="$ECC16_RUN_PACKAGES libgtest-dev libgmock-dev libbenchmark-dev
  dpkg-dev devscripts file lintian desktop-file-utils groff-base zip unzip
  imagemagick tmux xvfb xauth dosbox bochs bochsbios vgabios bochs-term clang libclang-rt-14-dev valgrind time binutils xdotool libx11-dev x11-utils openbox
  openmpi-bin libopenmpi-dev"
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
  apt-get update -qq || exit 1
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing || exit 1
}

# The parallel jobs of a build or a test run: JOBS when set (a whole number
# from 1), else the cores.
ecc16_jobs() {
  case ${JOBS:-} in
    "") nproc ;;
    *[!0-9]*|0*) echo "JOBS must be a whole number from 1, not '$JOBS'" >&2; return 2 ;;
    *) echo "$JOBS" ;;
  esac
}
