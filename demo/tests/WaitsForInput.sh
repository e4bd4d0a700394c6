#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The demo writes its whole report, then waits through blank input for a non-blank
# character, and exits 0 once one arrives.
set -euo pipefail
demo=$1 expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/in"

"$demo" <"$work/in" >"$work/out" &
pid=$!
exec 3>"$work/in"
printf '\n   \n\t\n\n' >&3

# Give it time to write the report and to read the blanks; it must still be waiting then.
for _ in $(seq 50); do
  cmp -s "$work/out" "$expected" && break
  sleep 0.1
done
cmp "$work/out" "$expected" || { echo "report incomplete while waiting for input"; exit 1; }
sleep 0.3
kill -0 "$pid" 2>/dev/null || { echo "the demo ended on blank input"; exit 1; }

printf 'x\n' >&3
exec 3>&-
wait "$pid"
