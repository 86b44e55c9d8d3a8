#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build needs and the machine lacks: apt-get runs as
# root, through sudo when the caller is not root; nothing is installed when nothing is missing.
set -euo pipefail
# One line per need: the build and tests; the cipher; TIFF images (host stand-in, embedded clip
# media, with zlib for Deflate); the bug-report window and its tests under a virtual display;
# locales-all, so the tests of locale-independent number text run under a real comma-decimal locale.
need=(cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      nettle-dev
      libtiff-dev zlib1g-dev
      qt6-base-dev xvfb xauth fonts-dejavu-core
      locales-all)
# Test-only packages, installed when the test command asks (--tests): lib3ds-dev, an independent
# reader of the 3DS files the chunk layer writes; libtinyobjloader-dev, an independent reader of the
# OBJ files the OBJ writer writes (and the OBJ benchmark's peer); libdxflib-dev, an independent reader
# of the DXF files the DXF writer writes and of the public DXF files.
if [ "${1:-}" = "--tests" ]; then need+=(lib3ds-dev libtinyobjloader-dev libdxflib-dev); fi
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  echo "installing as root${sudo_cmd:+ (through sudo)}, from Debian's packages: ${missing[*]}"
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=900 install -y --no-install-recommends "${missing[@]}"
fi
