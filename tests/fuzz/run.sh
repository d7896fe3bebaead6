#!/usr/bin/env bash
# Builds each libFuzzer target with clang (only the sources it needs) into .fuzz-build/ and runs it
# over its seed corpus in tests/fixtures/fuzz/<target>/. New inputs go to a temporary folder, crash
# inputs to .fuzz-build/. Exits non-zero when a target does not build or finds a fault. The text
# formats' decoder targets share their sources, which are built once. The round trip of the
# writers and readers (roundtrip) links the library of the normal build in build/.
#
# By default (as in ./test) the search is the same on every run: libFuzzer starts from the seed
# FUZZ_SEED (default 1) and runs a fixed number of inputs per target (FUZZ_RUNS, else the
# target's own count below, a few seconds each), so a pass or a find does not depend on luck or
# on the machine's speed: a find is reproducible by running the same script on the same code. A
# time bound of FUZZ_CAP seconds per target (default 120) ends the same search early only on a
# machine far slower than usual. No input is failed for the time it takes: libFuzzer's time-out of
# one input (300 s, as ctest's limit of one test in ./test) only ends an input that hangs.
# A longer search by hand: FUZZ_SECONDS=600 tests/fuzz/run.sh runs every target for that long
# (DECODE_SECONDS for the decoder targets, default FUZZ_SECONDS), from a random seed unless
# FUZZ_SEED is given; FUZZ_ONLY=name runs one target alone.
set -u
cd "$(dirname "$0")/../.."
out=.fuzz-build
mkdir -p "$out"
secs="${FUZZ_SECONDS:-}"
decode_secs="${DECODE_SECONDS:-$secs}"
if [ -n "$secs" ]; then seed="${FUZZ_SEED:-0}"; else seed="${FUZZ_SEED:-1}"; fi
cap="${FUZZ_CAP:-120}"
# the fixed search is the same only where the addresses are: the comparisons libFuzzer records
# (and feeds back into its mutations) include pointers, so it runs without address randomisation
# where the system lets it
same_addresses=()
if [ -z "$secs" ] && setarch "$(uname -m)" -R true 2>/dev/null; then same_addresses=(setarch "$(uname -m)" -R); fi
cxx="${FUZZ_CXX:-clang++}"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Isrc)

# the text decoders and what they use, compiled once for all their targets
decode_srcs=(src/formats/decoders.cpp src/formats/grammar.cpp src/platform/tokenizer.cpp src/platform/vb.cpp src/core/name_charset.cpp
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
# the walk of a JPEG's coded data needs Qt's byte array only
if pkg-config --exists Qt6Core; then
  targets+=("jpeg tests/fuzz/jpeg_judge_fuzz.cpp src/map/render/jpeg_entropy.cpp -fPIC $(pkg-config --cflags --libs Qt6Core)")
fi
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

# the inputs each target runs in the fixed search: about 3 to 5 seconds each
runs_of() {
  case $1 in
    roundtrip) echo 600 ;;
    decode_*) echo 5000 ;;
    *) echo 20000 ;;
  esac
}

for t in "${targets[@]}"; do
  set -- $t
  name=$1; shift
  [ -n "${FUZZ_ONLY:-}" ] && [ "$name" != "$FUZZ_ONLY" ] && continue
  if [ -n "$secs" ]; then
    t_secs=$secs
    case $name in decode_*) t_secs=$decode_secs ;; esac
    bound=(-max_total_time="$t_secs")
    what="${t_secs}s"
  else
    runs="${FUZZ_RUNS:-$(runs_of "$name")}"
    bound=(-runs="$runs" -max_total_time="$cap")
    what="seed $seed"
  fi
  if ! "$cxx" "${flags[@]}" "$@" -o "$out/$name" 2>"$out/$name.build.log"; then
    echo "fuzz: $name does not build:"; tail -20 "$out/$name.build.log"; status=1; continue
  fi
  work=$(mktemp -d)
  # the round trip runs Qt, which loads fontconfig: its known leak is suppressed as in the
  # sanitizer run of the tests
  leaks=""
  [ "$name" = roundtrip ] && leaks="suppressions=$PWD/tests/sanitize/lsan.supp"
  # its program folder at a fixed path and Qt's hashes unseeded, so that the fixed search is
  # the same (a long search keeps a folder of its own per run)
  export QT_HASH_SEED=0
  if [ -z "$secs" ]; then export ROUNDTRIP_FUZZ_DIR="$PWD/$out/roundtrip-home"; else unset ROUNDTRIP_FUZZ_DIR; fi
  if LSAN_OPTIONS="$leaks" ${same_addresses[@]+"${same_addresses[@]}"} "$out/$name" "${bound[@]}" -seed="$seed" -timeout=300 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$out/$name-" "$work" "tests/fixtures/fuzz/$name" >"$out/$name.log" 2>&1; then
    done_runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/$name.log" | grep -o '[0-9]*$')
    took=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$out/$name.log" | grep -o '[0-9]*$')
    echo "fuzz: $name ok (${done_runs:-?} runs, $what, ${took:-?}/s)"
  else
    echo "fuzz: $name FAILED"; tail -30 "$out/$name.log"; status=1
  fi
  rm -rf "$work"
done
exit $status
