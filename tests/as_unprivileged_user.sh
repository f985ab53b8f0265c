#!/bin/sh
# Runs a command as the unprivileged user nobody, as the device's users run the
# launcher: root would read files that nobody may read. Skipped (77) when not
# root, since the suite itself then runs unprivileged, and when nobody cannot
# reach the build (a tree under a private directory) or can write neither to
# TMPDIR nor to /tmp, where the tests make their directories when TMPDIR cannot
# hold them (tests/test_directories.h). Where SKIP_REPORT is set,
# the reason for a skip goes to SKIP_REPORT.txt, and the command's GoogleTest
# report, which tells of the tests it skipped, to SKIP_REPORT.xml.
as_nobody() {
  setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
}
skip() {
  echo "skipped: $1" >&2
  [ -z "${SKIP_REPORT:-}" ] || { mkdir -p "$(dirname "$SKIP_REPORT")" && echo "$1" >"$SKIP_REPORT.txt"; }
  exit 77
}
[ "$(id -u)" = 0 ] || skip "not run as root: the suite itself ran unprivileged"
if ! as_nobody test -x "$1" -a -r "$E2E_SETTINGS"; then
  skip "user nobody cannot reach $1 and $E2E_SETTINGS"
fi
if ! as_nobody test -w "${TMPDIR:-/tmp}" && ! as_nobody test -w /tmp; then
  skip "user nobody cannot write to ${TMPDIR:+$TMPDIR or }/tmp"
fi
[ -n "${SKIP_REPORT:-}" ] || exec setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
# Written where nobody may write, then kept where root may.
report=$(mktemp -d) && chown 65534 "$report" || exit 1
GTEST_OUTPUT="xml:$report/suite.xml" as_nobody "$@"
status=$?
mkdir -p "$(dirname "$SKIP_REPORT")" && cp "$report/suite.xml" "$SKIP_REPORT.xml" 2>/dev/null
rm -rf "$report"
exit $status
