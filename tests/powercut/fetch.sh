#!/usr/bin/env bash
# Fetches the emulated handheld's kernel (Debian's armmp kernel for armhf) and
# busybox (busybox-static for armel) from Debian's archive and unpacks them
# into DEST (default build/powercut/parts). Nothing is installed into this
# machine: the packages are only downloaded and unpacked.
set -euo pipefail
dest=${1:-build/powercut/parts}

for arch in armhf armel; do
  dpkg --print-foreign-architectures | grep -qx "$arch" || dpkg --add-architecture "$arch"
done
# Always a fresh list: the versioned kernel package is replaced on every update.
apt-get update -qq

kernel=$(apt-cache depends linux-image-armmp:armhf | sed -n 's/^ *Depends: \(linux-image-.*\)$/\1/p' | head -n 1)
if [ -z "$kernel" ]; then
  echo "fetch: no kernel package that linux-image-armmp:armhf depends on" >&2
  exit 1
fi

downloads=$(mktemp -d)
trap 'rm -rf "$downloads"' EXIT
# The download directory is root's own, so apt's unprivileged user cannot write there.
(cd "$downloads" && apt-get download -qq -o APT::Sandbox::User=root "$kernel" busybox-static:armel)

mkdir -p "$dest"
rm -rf "$dest/kernel" "$dest/busybox"
dpkg-deb -x "$downloads"/linux-image-*.deb "$dest/kernel"
dpkg-deb -x "$downloads"/busybox-static_*.deb "$dest/busybox"
echo "fetch: $kernel and busybox-static:armel unpacked into $dest"
