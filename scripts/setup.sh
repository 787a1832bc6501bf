#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the runner need.
# Idempotent: packages that are already installed are not fetched again.
# Run as root it installs them; otherwise it prints the apt-get line to run.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsqlite3-dev rapidjson-dev libcivetweb-dev libpugixml-dev libzip-dev
  libcairo2-dev libfreetype-dev libjpeg62-turbo-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-mplus fonts-dejavu-core fonts-ipafont-gothic
  python3-openpyxl libreoffice-calc-nogui
  clang libclang-rt-dev clang-format clang-tidy
  chromium chromium-driver python3-selenium wrk
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages; run as root:"
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
