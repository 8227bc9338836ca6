#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need (once; a second run
# that finds them all installed does nothing).
set -euo pipefail

PACKAGES=(
  build-essential clang cmake ninja-build ccache pkg-config lld
  xvfb xauth
  qt6-base-dev libgl-dev
  qt6-multimedia-dev
  libsqlite3-dev zlib1g-dev libjpeg-dev libtiff-dev libxml2-dev libxml2-utils libsodium-dev libasound2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libzip-dev zip unzip
  libgsf-1-dev python3-xlrd
  libcurl4-openssl-dev libgmime-3.0-dev python3-aiosmtpd dovecot-core dovecot-pop3d openssl
  python3 python3-pyftpdlib strace
  lhasa
  pxlib-dev
  libshp-dev libdbd-xbase-perl
  libmagick++-6.q16-dev
  libhunspell-dev hunspell-en-us
  libsane-dev libsane1
  poppler-utils fonts-liberation2
  pandoc
  desktop-file-utils
  python3
  adwaita-icon-theme
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
