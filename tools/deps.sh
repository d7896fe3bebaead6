# Sourced by ./run and ./test: installs the Debian packages the build and the tests need.
# libclang-rt-dev holds libFuzzer and the sanitizer runtimes of clang (tests/fuzz), which clang only recommends;
# libgs-common (Ghostscript's colour profiles, which the picture tests embed) and netpbm (a writer of the
# pictures the tests hold to ImageMagick's reading) are only recommended by imagemagick.
ROAMKIT_PKGS="g++ cmake ninja-build ccache pkg-config qt6-base-dev qt6-serialport-dev qt6-image-formats-plugins libgl-dev
libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev clang-format geographiclib-tools proj-bin gpsbabel poppler-utils imagemagick libgs-common netpbm libjpeg-turbo-progs python3
qt6-translations-l10n locales"

roamkit_deps() {
  local missing=()
  for p in $ROAMKIT_PKGS; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:"
    echo "sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null || {
    echo "apt-get install failed"; exit 1; }
}

# roamkit_locale NAME: makes the locale NAME (as "de_DE.UTF-8") available to the C library,
# enabling it in /etc/locale.gen and running locale-gen when `locale -a` lacks it.
roamkit_locale() {
  local want="$1" have
  have=$(echo "$want" | sed 's/\.UTF-8$/.utf8/')
  locale -a 2>/dev/null | grep -qxF -e "$want" -e "$have" && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing locale $want. Generate it with:"
    echo "sudo sed -i 's/^# *$want /$want /' /etc/locale.gen && sudo locale-gen"
    exit 1
  fi
  echo "Generating the locale $want"
  sed -i "s/^# *$want /$want /" /etc/locale.gen
  grep -q "^$want " /etc/locale.gen || echo "$want ${want##*.}" >>/etc/locale.gen
  locale-gen >/dev/null || { echo "locale-gen failed"; exit 1; }
}

# roamkit_build DIR [CMAKE_OPTION...]: configures DIR once and builds it; with ROAMKIT_TARGET set
# only that target and what it needs (./run: the program and its data), else everything.
roamkit_build() {
  local dir="$1"; shift
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/roamkit-ccache}"
  # Paths relative to the checkout, so a fresh clone in another folder still hits the cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null || exit 1
  fi
  # The compiler cache keys on the locale variables: every build compiles under the same ones, so
  # that the sanitizer tree (built under another locale by tests/sanitize/run.sh) finds the test
  # code the normal tree compiled.
  LANG=C.UTF-8 LC_ALL=C.UTF-8 LC_CTYPE=C.UTF-8 LC_MESSAGES=C.UTF-8 \
    cmake --build "$dir" -j "$(nproc)" ${ROAMKIT_TARGET:+--target "$ROAMKIT_TARGET"} || exit 1
}
