#!/bin/sh
# The list printout of 30,000 waypoints against its plain floor, fresh processes, interleaved: for
# each round the plain QPdfWriter program (print_floor) and the program's printout (print_probe:
# the file read into the main list, the print command's job with the PDF target) of the new and,
# if given, the old build run once each on the same random-order file (made by fresh_jobs.sh).
# Prints one line per run:  <what> <wall s> <user s> <sys s> <peak KB>
# and at the end whether the old and new printouts hold the same text (pdftotext).
# Usage: bench/print_floor.sh BUILD_DIR [OLD_BUILD_DIR] [ROUNDS]
set -e
NEW=$1
OLD=${2:-}
ROUNDS=${3:-5}
DIR=${DIR:-/tmp/roamkit_fresh}
IN="$DIR/r30000_random.wpt"
if [ ! -f "$IN" ]; then
    echo "no $IN: run bench/fresh_jobs.sh once first" >&2
    exit 1
fi
export QT_QPA_PLATFORM=offscreen
run() {
    what=$1
    shift
    /usr/bin/time -f "$what %e %U %S %M" "$@" >/dev/null 2>"$DIR/err" || true
    tail -n 1 "$DIR/err"
}
probe() {
    run "$1" "$2/print_probe" --wp "$IN" --what waypoints --format 1 --page A4 --orientation portrait \
        --out "$DIR/print_$1.pdf"
}
for r in $(seq "$ROUNDS"); do
    run floor "$NEW/bench/print_floor" "$IN" "$DIR/print_floor.pdf"
    probe new "$NEW"
    [ -n "$OLD" ] && probe old "$OLD"
done
if [ -n "$OLD" ]; then
    pdftotext -layout "$DIR/print_new.pdf" "$DIR/print_new.txt"
    pdftotext -layout "$DIR/print_old.pdf" "$DIR/print_old.txt"
    if cmp -s "$DIR/print_new.txt" "$DIR/print_old.txt"; then echo "text: same"; else echo "text: DIFFERS"; fi
fi
