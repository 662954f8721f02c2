#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need; quick when they are present.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git clang-format
  libwxgtk3.2-dev libudev-dev libcminpack-dev libgsf-1-dev zlib1g-dev libcairo2-dev
  libjpeg62-turbo-dev
  nlohmann-json3-dev libutf8proc-dev fonts-dejavu-core zip ccache
  libsqlite3-dev libpq-dev libssl-dev postgresql libcurl4-openssl-dev xdg-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps python3 python3-numpy python3-scipy python3-xlrd poppler-utils
  libreoffice-calc-nogui
  desktop-file-utils appstream shared-mime-info man-db
  clang libclang-rt-14-dev
)
# The package checks: lintian, and hardening-check from devscripts, without devscripts'
# recommendations (keyrings and upload tools).
lean=(lintian devscripts)
missing=() missingLean=()
for p in "${packages[@]}" "${lean[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    if [[ " ${lean[*]} " == *" $p "* ]]; then missingLean+=("$p"); else missing+=("$p"); fi
  fi
done
if [ ${#missing[@]} -eq 0 ] && [ ${#missingLean[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]} ${missingLean[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
if [ ${#missing[@]} -gt 0 ]; then $SUDO apt-get install -y -q "${missing[@]}"; fi
if [ ${#missingLean[@]} -gt 0 ]; then
  $SUDO apt-get install -y -q --no-install-recommends "${missingLean[@]}"
fi
