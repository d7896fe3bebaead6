#!/bin/sh
# Fresh-process timings of the OziExplorer conversions, interleaved: for each round every program
# runs once on the same files (old and new builds of bench/fresh_job, gpsbabel, and the plain
# floor: `cp` of the file and the program's start alone). Prints one line per run:
#   <what> <wall s> <user s> <sys s> <peak KB>
# Usage: bench/fresh_jobs.sh NEW_FRESH_JOB [OLD_FRESH_JOB] [ROUNDS]
# The files are made in $DIR (default /tmp/roamkit_fresh): 30,000 waypoints (written by the
# program from textfile_bench's scene), tracks of 32,761 and 1,000,000 points, and 30,000
# waypoints of random names in random order and the same lines sorted by name.
# "wpt" runs go through the program's main list, "wpt-bare" through the stand-in list.
set -e
NEW=$1
OLD=${2:-}
ROUNDS=${3:-7}
DIR=${DIR:-/tmp/roamkit_fresh}
mkdir -p "$DIR"
if [ ! -f "$DIR/t1000000.plt" ]; then
python3 - "$DIR" <<'PY'
import sys
d = sys.argv[1]
def plt(n, path):
    out = ["OziExplorer Track Point File Version 2.0", "WGS 84", "Altitude is in Feet", "Reserved 3", "0,2,255,,0", " %d " % n]
    for i in range(n):
        lat = 47.0 + (i % 50000) * 0.000036
        lon = 8.0 + (i % 500) * 0.00026
        out.append(" %.5f, %09.5f, %d , %d, %.10f" % (lat, lon, 1 if i % 1000 == 0 else 0, 1312 + i % 1500,
                                                       38051.6041666667 + i * 5 / 86400))
    open(path, "w", newline="").write("\r\n".join(out) + "\r\n")
plt(32761, d + "/t32761.plt")
plt(1000000, d + "/t1000000.plt")
PY
fi
if [ ! -f "$DIR/r30000_name.wpt" ]; then
python3 - "$DIR" <<'PY'
import random, sys
d = sys.argv[1]
rng = random.Random(47)
letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
names = set()
while len(names) < 30000:
    names.add("".join(rng.choice(letters) for _ in range(6)))
names = list(names)
rng.shuffle(names)
head = "OziExplorer Waypoint File Version 1.0\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
lines = []
for i, n in enumerate(names):
    lat, lon = 45.5 + rng.random() * 6, 5.5 + rng.random() * 10
    comment = ["Summit cross", "hut", "spring near the old mill", ""][i % 4]
    lines.append("%d,%s, %.6f, %.6f, 38051.60417, 0, 1, 3, 0, 65535,%s, 0, 0, 0, %d\r\n"
                 % (i + 1, n, lat, lon, comment, rng.randrange(0, 9000)))
open(d + "/r30000_random.wpt", "w", newline="").write(head + "".join(lines))
lines.sort(key=lambda l: l.split(",")[1])
open(d + "/r30000_name.wpt", "w", newline="").write(head + "".join(lines))
PY
fi
W30000=1
if [ ! -f "$DIR/w30000.wpt" ]; then
    echo "no $DIR/w30000.wpt, its runs are left out (ROAMKIT_BENCH_KEEP=1 build/bench/textfile_bench" \
         "--benchmark_filter=OziWpWrite leaves one in the temporary folder)" >&2
    W30000=
fi
run() {
    what=$1
    shift
    /usr/bin/time -f "$what %e %U %S %M" "$@" >/dev/null 2>"$DIR/err" || true
    tail -n 1 "$DIR/err"
}
for r in $(seq "$ROUNDS"); do
    for b in new old; do
        [ $b = old ] && [ -z "$OLD" ] && continue
        P=$NEW
        [ $b = old ] && P=$OLD
        [ -n "$W30000" ] && run "$b-wpt" "$P" wpt "$DIR/w30000.wpt" "$DIR/o_$b.wpt"
        run "$b-wpt-random" "$P" wpt "$DIR/r30000_random.wpt" "$DIR/o_$b.wpt"
        run "$b-wpt-name" "$P" wpt "$DIR/r30000_name.wpt" "$DIR/o_$b.wpt"
        run "$b-wpt-random-bare" "$P" wpt-bare "$DIR/r30000_random.wpt" "$DIR/o_$b.wpt"
        run "$b-plt" "$P" plt "$DIR/t32761.plt" "$DIR/o_$b.plt"
        run "$b-plt1M-read" "$P" plt "$DIR/t1000000.plt"
        run "$b-start" "$P" none
    done
    [ -n "$W30000" ] && run gpsbabel-wpt gpsbabel -i ozi -f "$DIR/w30000.wpt" -o ozi -F "$DIR/o_gb.wpt"
    run gpsbabel-wpt-random gpsbabel -i ozi -f "$DIR/r30000_random.wpt" -o ozi -F "$DIR/o_gb.wpt"
    run gpsbabel-plt gpsbabel -t -i ozi -f "$DIR/t32761.plt" -o ozi -F "$DIR/o_gb.plt"
    run cp-wpt cp "$DIR/r30000_random.wpt" "$DIR/o_cp.wpt"
    run cp-plt cp "$DIR/t32761.plt" "$DIR/o_cp.plt"
done
