#!/bin/sh
# Runs a command as the unprivileged user nobody, as the device's users run the
# launcher: root would read files that nobody may read. Skipped (77) when not
# root, since the suite itself then runs unprivileged.
[ "$(id -u)" = 0 ] || exit 77
exec setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
