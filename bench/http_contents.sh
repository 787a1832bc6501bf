#!/usr/bin/env bash
# Requests per second and latency of "/api/v1/getReportContents" against a
# static file of the same size served by the same server, with wrk on
# loopback. The goal: the API within 1.5x of the static file.
#
#   bash bench/http_contents.sh [BUILD_DIR] [SECONDS] [CONTENT_BYTES]
#
# Starts the app (meterapp, free port, fresh phone folder), stores one report
# whose contents are CONTENT_BYTES of JSON (default 65536), puts the same
# bytes into the document root as bench.json, runs wrk for SECONDS (default
# 5) on each, prints both and the ratio, and stops the app. Bounded in time:
# the app itself stops after SECONDS x 2 + 60 s whatever happens.
set -euo pipefail

BUILD=${1:-build/default}
SECONDS_EACH=${2:-5}
BYTES=${3:-65536}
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
  --port 0 --seconds $((SECONDS_EACH * 2 + 60)) >"$LOG" 2>&1 &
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
cells = []
text = ""
while len(text) < size:
    cells.append({"r": len(cells), "c": 1, "v": "reading %d" % len(cells)})
    text = json.dumps({"sheets": [{"cells": cells}]}, separators=(",", ":"))
db = sqlite3.connect(folder + "/.rep.db")
cur = db.execute("insert into CONTENT (TIMESTAMP, NAME, DATA, NUM, TEMP_SEQ, MODEL, SERIAL, COMMENT, ADDRESS,"
                 " SHEET_NO, ROW, COL) values (datetime('now','localtime'), 'bench.xlsx', ?, 1, 1, '', '', '', '',"
                 " 0, 0, 0)", (text,))
db.commit()
open(folder + "/.web/bench.json", "w").write(text)
print(cur.lastrowid)
PY
)

run() {
  wrk -t2 -c16 -d"${SECONDS_EACH}s" --latency "http://127.0.0.1:$PORT$1" | tee "$PHONE/wrk.out" >&2
  awk '/Requests\/sec/ {rps=$2} /^ +50%/ {p50=$2} /Latency/ && !lat {lat=$2} END {print rps, lat, p50}' "$PHONE/wrk.out"
}
SIZE=$(stat -c %s "$PHONE/writable/.web/bench.json")
echo "contents: $SIZE bytes, report $SEQ, port $PORT" >&2
read -r API_RPS API_LAT API_P50 < <(run "/api/v1/getReportContents?report_seq=$SEQ")
read -r FILE_RPS FILE_LAT FILE_P50 < <(run "/bench.json")
/usr/bin/python3 - "$API_RPS" "$FILE_RPS" "$API_LAT" "$FILE_LAT" "$API_P50" "$FILE_P50" <<'PY'
import sys
api, static = float(sys.argv[1]), float(sys.argv[2])
print("getReportContents: %.0f req/s, mean latency %s, median %s" % (api, sys.argv[3], sys.argv[5]))
print("static file:       %.0f req/s, mean latency %s, median %s" % (static, sys.argv[4], sys.argv[6]))
ratio = static / api if api else float("inf")
print("static / API throughput: %.2fx (goal: 1.5x or less) %s" % (ratio, "met" if ratio <= 1.5 else "NOT met"))
PY
