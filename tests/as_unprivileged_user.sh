#!/bin/sh
# Runs a command as the unprivileged user nobody, as the device's users run the
# launcher: root would read files that nobody may read. Skipped (77) when not
# root, since the suite itself then runs unprivileged, and when nobody cannot
# reach the build (a tree under a private directory) or cannot write where the
# tests make their directories (TMPDIR, else /tmp).
[ "$(id -u)" = 0 ] || exit 77
as_nobody() {
  setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
}
if ! as_nobody test -x "$1" -a -r "$E2E_SETTINGS"; then
  echo "skipped: user nobody cannot reach $1 and $E2E_SETTINGS" >&2
  exit 77
fi
if ! as_nobody test -w "${TMPDIR:-/tmp}"; then
  echo "skipped: user nobody cannot write to ${TMPDIR:-/tmp}" >&2
  exit 77
fi
as_nobody "$@"
