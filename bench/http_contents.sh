#!/usr/bin/env bash
# Requests per second and latency of "/api/v1/getReportContents" against a
# static file of the same size served by the same server, with wrk on
# loopback. The goal: the API within 1.5x of the static file.
#
#   bash bench/http_contents.sh [BUILD_DIR] [SECONDS] [CONTENT_BYTES] [ROUNDS]
#
# Starts the app (meterapp, free port, fresh phone folder), stores one report
# whose contents are CONTENT_BYTES of JSON (default 65536), puts the same
# bytes into the document root as bench.json, and runs wrk on each for
# SECONDS (default 6) in all, as ROUNDS (default 3) runs that take turns with
# the other route's (API first in odd rounds, the file first in even ones),
# so that a load that comes and goes on the machine falls on both alike.
# Prints each round, both totals and their ratio, and stops the app. Bounded
# in time: the app itself stops after all the runs + 60 s whatever happens.
set -euo pipefail

BUILD=${1:-build/default}
SECONDS_EACH=${2:-6}
BYTES=${3:-65536}
ROUNDS=${4:-3}
PER_RUN=$(((SECONDS_EACH + ROUNDS - 1) / ROUNDS))
APP="$BUILD/app/meterapp"
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)"; exit 77; }
[ -x "$APP" ] || { echo "no $APP: build first"; exit 2; }

PHONE=$(mktemp -d /tmp/http-bench-XXXXXX)
LOG="$PHONE/app.log"
cleanup() {
  [ -n "${APP_PID:-}" ] && kill -INT "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null || true
  rm -rf "$PHONE"
}
trap cleanup EXIT

"$APP" --assets "$BUILD/assets" --writable "$PHONE/writable" --documents "$PHONE/Documents" \
  --port 0 --seconds $((PER_RUN * ROUNDS * 2 + 60)) >"$LOG" 2>&1 &
APP_PID=$!
PORT=""
for _ in $(seq 1 300); do
  PORT=$(sed -n 's|^meterapp: serving http://127.0.0.1:\([0-9]*\)/$|\1|p' "$LOG" | head -1)
  [ -n "$PORT" ] && [ -f "$PHONE/writable/.rep.db" ] && break
  sleep 0.1
done
[ -n "$PORT" ] || { echo "the app did not start its server"; cat "$LOG"; exit 1; }
sleep 1  # the start-up screen opens the report database

SEQ=$(/usr/bin/python3 - "$PHONE/writable" "$BYTES" <<'PY'
import json, sqlite3, sys
folder, size = sys.argv[1], int(sys.argv[2])
def dump(value):
    return json.dumps(value, separators=(",", ":"))
# Cells until the text reaches the size; its length is counted as it grows.
cells = []
length = len(dump({"sheets": [{"cells": []}]}))
while length < size:
    cell = {"r": len(cells), "c": 1, "v": "reading %d" % len(cells)}
    length += len(dump(cell)) + (1 if cells else 0)
    cells.append(cell)
text = dump({"sheets": [{"cells": cells}]})
db = sqlite3.connect(folder + "/.rep.db")
cur = db.execute("insert into CONTENT (TIMESTAMP, NAME, DATA, NUM, TEMP_SEQ, MODEL, SERIAL, COMMENT, ADDRESS,"
                 " SHEET_NO, ROW, COL) values (datetime('now','localtime'), 'bench.xlsx', ?, 1, 1, '', '', '', '',"
                 " 0, 0, 0)", (text,))
db.commit()
open(folder + "/.web/bench.json", "w").write(text)
print(cur.lastrowid)
PY
)

# One wrk run: requests, seconds, requests a second, mean and median latency
# in ms.
run() {
  wrk -t2 -c16 -d"${PER_RUN}s" --latency "http://127.0.0.1:$PORT$1" >"$PHONE/wrk.out"
  awk 'function ms(t) { if (t ~ /us$/) return t / 1000; if (t ~ /ms$/) return t + 0; if (t ~ /s$/) return t * 1000; return t }
       / requests in / {n=$1; d=$4; sub(/s,?$/, "", d)} /Requests\/sec/ {rps=$2}
       /^ +50%/ {p50=ms($2)} /Latency/ && !lat {lat=ms($2)} END {print n, d, rps, lat, p50}' "$PHONE/wrk.out"
}
SIZE=$(stat -c %s "$PHONE/writable/.web/bench.json")
echo "contents: $SIZE bytes, report $SEQ, port $PORT, $ROUNDS rounds of ${PER_RUN} s each" >&2
API="/api/v1/getReportContents?report_seq=$SEQ"
: >"$PHONE/runs"
for round in $(seq 1 "$ROUNDS"); do
  if [ $((round % 2)) -eq 1 ]; then
    echo "api $round $(run "$API")" >>"$PHONE/runs"
    echo "file $round $(run /bench.json)" >>"$PHONE/runs"
  else
    echo "file $round $(run /bench.json)" >>"$PHONE/runs"
    echo "api $round $(run "$API")" >>"$PHONE/runs"
  fi
done
/usr/bin/python3 - "$PHONE/runs" <<'PY'
import sys
runs = {"api": {}, "file": {}}
for line in open(sys.argv[1]):
    route, rnd, n, d, rps, lat, p50 = line.split()
    runs[route][int(rnd)] = (int(n), float(d), float(rps), float(lat), float(p50))
for rnd in sorted(runs["api"]):
    a, f = runs["api"][rnd], runs["file"][rnd]
    print("round %d: getReportContents %.0f req/s, static file %.0f req/s, static / API %.2fx"
          % (rnd, a[2], f[2], f[2] / a[2] if a[2] else float("inf")))
def total(route):
    r = list(runs[route].values())
    n, d = sum(x[0] for x in r), sum(x[1] for x in r)
    return n / d if d else 0.0, sum(x[3] for x in r) / len(r), sum(x[4] for x in r) / len(r)
api, static = total("api"), total("file")
print("getReportContents: %.0f req/s, mean latency %.2fms, median %.2fms" % api)
print("static file:       %.0f req/s, mean latency %.2fms, median %.2fms" % static)
ratio = static[0] / api[0] if api[0] else float("inf")
print("static / API throughput: %.2fx (goal: 1.5x or less) %s" % (ratio, "met" if ratio <= 1.5 else "NOT met"))
PY
