#!/usr/bin/env bash
# Builds each libFuzzer target with clang (only the sources it needs) into .fuzz-build/ and runs it
# for a few seconds over its seed corpus in tests/fixtures/fuzz/<target>/. New inputs go to a
# temporary folder, crash inputs to .fuzz-build/. Exits non-zero when a target does not build or
# finds a crash. FUZZ_SECONDS sets the time per target (default 5), DECODE_SECONDS that of each
# text format's decoder target (default 3). The decoders' shared sources are built once. The
# round trip of the writers and readers (roundtrip) links the library of the normal build in build/.
set -u
cd "$(dirname "$0")/../.."
out=.fuzz-build
mkdir -p "$out"
secs="${FUZZ_SECONDS:-5}"
decode_secs="${DECODE_SECONDS:-3}"
cxx="${FUZZ_CXX:-clang++}"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Isrc)

# the text decoders and what they use, compiled once for all their targets
decode_srcs=(src/formats/decoders.cpp src/platform/tokenizer.cpp src/platform/vb.cpp src/core/name_charset.cpp
  src/geo/possible.cpp)
decode_objs=()
status=0
for src in "${decode_srcs[@]}"; do
  obj="$out/decode_$(basename "$src" .cpp).o"
  if ! "$cxx" "${flags[@]/-fsanitize=fuzzer,/-fsanitize=fuzzer-no-link,}" -c "$src" -o "$obj" 2>"$obj.log"; then
    echo "fuzz: $src does not build:"; tail -20 "$obj.log"; status=1
  fi
  decode_objs+=("$obj")
done

# target name and its sources
targets=(
  "frame_cut tests/fuzz/frame_cut_fuzz.cpp src/link/frame.cpp"
  "wp tests/fuzz/wp_read_fuzz.cpp src/formats/wpfile.cpp src/core/bytes.cpp src/platform/vb.cpp src/geo/possible.cpp"
  "track tests/fuzz/track_read_fuzz.cpp src/formats/trackfile.cpp src/geo/possible.cpp"
  "cal tests/fuzz/cal_read_fuzz.cpp src/map/render/calcodec.cpp src/platform/vb.cpp src/geo/possible.cpp"
)
# one target per text format's decoder
for f in wptext tracktext ozi wpplus pcx5 bna fugawi garlink gardown streetatlas corpscon; do
  targets+=("decode_$f tests/fuzz/text_decode_fuzz.cpp -DFUZZ_FORMAT=$f ${decode_objs[*]}")
done

# the round trip of the writers and readers runs the program's jobs: it is built against the
# program's library of the normal build (build/, made before this script runs), with only its own
# source instrumented; without that library it is skipped with a note
lib=build/libroamkit_lib.a
if [ -f "$lib" ] && pkg-config --exists Qt6Widgets Qt6PrintSupport Qt6SerialPort; then
  targets+=("roundtrip tests/fuzz/roundtrip_fuzz.cpp -Itests -fPIC -DROAMKIT_DATA_DIR=\"$PWD/data\" \
-DROAMKIT_BUILD_DIR=\"$PWD/build\" $(pkg-config --cflags Qt6Widgets Qt6PrintSupport Qt6SerialPort) $lib \
$(pkg-config --libs Qt6Widgets Qt6PrintSupport Qt6SerialPort)")
else
  echo "fuzz: roundtrip skipped ($lib or the Qt 6 development files missing)"
fi

for t in "${targets[@]}"; do
  set -- $t
  name=$1; shift
  t_secs=$secs
  case $name in decode_*) t_secs=$decode_secs ;; esac
  if ! "$cxx" "${flags[@]}" "$@" -o "$out/$name" 2>"$out/$name.build.log"; then
    echo "fuzz: $name does not build:"; tail -20 "$out/$name.build.log"; status=1; continue
  fi
  work=$(mktemp -d)
  # the round trip runs Qt, which loads fontconfig: its known leak is suppressed as in the
  # sanitizer run of the tests
  leaks=""
  [ "$name" = roundtrip ] && leaks="suppressions=$PWD/tests/sanitize/lsan.supp"
  if LSAN_OPTIONS="$leaks" "$out/$name" -max_total_time="$t_secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$out/$name-" "$work" "tests/fixtures/fuzz/$name" >"$out/$name.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.log" | grep -o '[0-9]*$')
    echo "fuzz: $name ok (${runs:-?} runs in ${t_secs}s)"
  else
    echo "fuzz: $name FAILED"; tail -30 "$out/$name.log"; status=1
  fi
  rm -rf "$work"
done
exit $status
