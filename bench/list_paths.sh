#!/bin/sh
# The main list away from the plain read: old and new builds of bench/fresh_job in turn, round
# after round, at 3,000, 10,000 and 30,000 waypoints. Each run is a fresh process with the main
# window's list; it prints "step <what> <CPU s> <wall s> <waypoints>" per step, and this script
# prefixes each line with the build, the case and the size:
#   name      read into the empty list under the name key (the yardstick)
#   add       read into a list of 3 waypoints (every added line marked)
#   near      read under the key "nearest other waypoint"
#   track     read under "distance to the track" (a track of 32,761 points read first)
#   routedist read into a list of 600 waypoints (20 walks of 30 points, steps of up to 8 km)
#             with 20 chosen routes along the walks, under
#             "distance to the chosen routes" (the re-sort after the read included), then the
#             list sorted again alone (the step "sort")
#   member    the same with 300 routes (each of the 600 waypoints in 15) under "route membership"
#   delete    read, then every third line marked and deleted (the step "del3")
#   again     read, then the same waypoints at moved positions read over them (the second read)
#   againnear the same under the key "nearest other waypoint"
# Usage: bench/list_paths.sh NEW_FRESH_JOB [OLD_FRESH_JOB] [ROUNDS] [SIZES]
# An old run that takes longer than $LIMIT seconds (default 150) is stopped and printed as such.
set -e
NEW=$1
OLD=${2:-}
ROUNDS=${3:-3}
SIZES=${4:-"3000 10000 30000"}
LIMIT=${LIMIT:-150}
DIR=${DIR:-/tmp/roamkit_list}
mkdir -p "$DIR"
if [ ! -f "$DIR/t32761.plt" ]; then
python3 - "$DIR" <<'PY'
import random, sys
d = sys.argv[1]
head = "OziExplorer Waypoint File Version 1.0\r\nWGS 84\r\nReserved 2\r\nReserved 3\r\n"
def line(i, n, lat, lon, comment, alt):
    return "%d,%s, %.6f, %.6f, 38051.60417, 0, 1, 3, 0, 65535,%s, 0, 0, 0, %d\r\n" % (i + 1, n, lat, lon, comment, alt)
rng = random.Random(47)
letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
names, seen = [], set()
while len(names) < 30000:
    n = "".join(rng.choice(letters) for _ in range(6))
    if n not in seen and not n.startswith("Z"):
        seen.add(n)
        names.append(n)
wps = [(n, 47 + rng.random() * 2, 7 + rng.random() * 3, ["Summit cross", "hut", "spring", ""][i % 4],
        rng.randrange(0, 9000)) for i, n in enumerate(names)]
for size in (3000, 10000, 30000):
    part = wps[:size]
    open("%s/r%d.wpt" % (d, size), "w", newline="").write(
        head + "".join(line(i, n, la, lo, c, a) for i, (n, la, lo, c, a) in enumerate(part)))
    open("%s/m%d.wpt" % (d, size), "w", newline="").write(
        head + "".join(line(i, n, la + 0.001, lo - 0.0012, c, a) for i, (n, la, lo, c, a) in enumerate(part)))
def base(count, path):
    # walks of 30 points with steps of up to 8 km (the route points of the cases with routes)
    r = random.Random(5)
    out = []
    for i in range(count):
        if i % 30 == 0:
            lat, lon = 47.2 + r.random() * 1.6, 7.2 + r.random() * 2.6
        lat += (r.random() - 0.5) * 0.1
        lon += (r.random() - 0.5) * 0.14
        out.append(line(i, "Z%05d" % i, lat, lon, "route point", 500))
    open(path, "w", newline="").write(head + "".join(out))
base(3, d + "/b3.wpt")
base(600, d + "/b600.wpt")
out = ["OziExplorer Track Point File Version 2.0", "WGS 84", "Altitude is in Feet", "Reserved 3", "0,2,255,,0", " 32761 "]
for i in range(32761):
    out.append(" %.5f, %09.5f, %d , %d, %.10f" % (47.2 + (i % 16000) * 0.0001, 7.5 + (i // 16000) * 1.5 + (i % 700) * 0.002,
                                                   1 if i % 1000 == 0 else 0, 1312, 38051.6041666667 + i * 5 / 86400))
open(d + "/t32761.plt", "w", newline="").write("\r\n".join(out) + "\r\n")
PY
fi
case_args() {
    n=$2
    case $1 in
    name) echo "1650 read:$DIR/r$n.wpt" ;;
    add) echo "1650 read:$DIR/b3.wpt read:$DIR/r$n.wpt" ;;
    near) echo "1080 read:$DIR/r$n.wpt" ;;
    track) echo "1100 plt:$DIR/t32761.plt read:$DIR/r$n.wpt" ;;
    routedist) echo "1090 read:$DIR/b600.wpt routes read:$DIR/r$n.wpt sort" ;;
    member) echo "1450 read:$DIR/b600.wpt routes300 read:$DIR/r$n.wpt" ;;
    delete) echo "1650 read:$DIR/r$n.wpt del3" ;;
    again) echo "1650 read:$DIR/r$n.wpt read:$DIR/m$n.wpt" ;;
    againnear) echo "1080 read:$DIR/r$n.wpt read:$DIR/m$n.wpt" ;;
    esac
}
CASES=${CASES:-"name add near track routedist member delete again againnear"}
for r in $(seq "$ROUNDS"); do
    for n in $SIZES; do
        for c in $CASES; do
            for b in new old; do
                [ $b = old ] && [ -z "$OLD" ] && continue
                P=$NEW
                [ $b = old ] && P=$OLD
                # shellcheck disable=SC2046
                if timeout "$LIMIT" "$P" list $(case_args $c $n) >"$DIR/out" 2>"$DIR/err"; then
                    sed "s/^/$b $c $n /" "$DIR/out"
                else
                    echo "$b $c $n stopped after $LIMIT s"
                fi
            done
        done
    done
done
