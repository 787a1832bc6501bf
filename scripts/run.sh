#!/usr/bin/env bash
# Installs what is needed, builds and starts the app on the simulated host.
# Any arguments are passed to the runner (see `meterapp --help`).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh default
exec build/default/app/meterapp "$@"
