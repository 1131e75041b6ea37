#!/usr/bin/env bash
# Installs the Debian packages zestrel needs to build, test and run.
# Does nothing when every package is present; uses sudo only when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev qttools5-dev-tools libqt5svg5-dev qt5-image-formats-plugins libxcb1-dev
  libcurl4-openssl-dev libssl-dev openssl
  libsqlite3-dev libsqlitecpp-dev sqlite3
  nlohmann-json3-dev
  libgtest-dev libgmock-dev
  libcpp-httplib-dev
  xvfb xauth fonts-wqy-microhei qttranslations5-l10n
  curl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
