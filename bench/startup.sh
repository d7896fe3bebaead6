#!/bin/sh
# Fresh-process timings of the program's start to its shown main window, interleaved: each round
# runs the new and the old build of bench/startup_job and bench/bare_window once. Prints one line
# per run:  <what> <wall s> <user s> <sys s> <peak KB>
# Usage: bench/startup.sh BUILD_DIR [OLD_STARTUP_JOB] [ROUNDS]
# The program folder is made in $DIR (default /tmp/roamkit_startup) from the build's data files,
# with settings of a configured user (language, profile, serial port), so no first-start question
# comes up. PROFILES=n gives the settings n profiles (the start reads the list and the first).
set -e
B=$1
OLD=${2:-}
ROUNDS=${3:-10}
DIR=${DIR:-/tmp/roamkit_startup}
mkdir -p "$DIR/prog"
for f in Datum.ini Garmin.ini SYMBOL_2.INI SYMBOL_3.INI roamkit.res; do cp "$B/$f" "$DIR/prog/"; done
cp -r "$B/help" "$DIR/prog/" 2>/dev/null || true
printf '[Main]\r\nLang3=1\r\nPr_act=Standard\r\nPr_0=Standard\r\n[Standard]\r\nPort=1\r\n' >"$DIR/prog/roamkit.ini"
if [ -n "${PROFILES:-}" ]; then
    awk -v n="$PROFILES" 'BEGIN {
        printf "[Main]\r\nLang3=1\r\nPr_act=Standard\r\nPr_0=Standard\r\n";
        for (i = 1; i < n; i++) printf "Pr_%d=Profile %d\r\n", i, i;
        printf "[Standard]\r\nPort=1\r\n";
        for (i = 1; i < n; i++) printf "[Profile %d]\r\nFlags= 1\r\nUnits= 0\r\nTime=+1 L3 L10\r\nPort= 1\r\n", i;
    }' >"$DIR/prog/roamkit.ini"
fi
run() {
    what=$1
    shift
    /usr/bin/time -f "$what %e %U %S %M" "$@" >/dev/null 2>"$DIR/err" || true
    tail -n 1 "$DIR/err"
}
for r in $(seq "$ROUNDS"); do
    run new "$B/bench/startup_job" "$DIR/prog"
    [ -n "$OLD" ] && run old "$OLD" "$DIR/prog"
    run bare "$B/bench/bare_window"
done
