#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# With a terminal as standard input (util-linux `script` makes one), the demo still writes
# exactly the report to standard output, and one line to standard error that says what ends
# the wait: a non-blank character and Enter, or the end of input. Both endings are tried.
set -euo pipefail
demo=$1 expected=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for input in 'x\n' ''; do
  printf "$input" | script --quiet --return --command "'$demo' >'$work/out' 2>'$work/err'" /dev/null >/dev/null
  cmp "$work/out" "$expected" || { echo "standard output is not the report (input '$input')"; exit 1; }
  if [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -q 'non-blank.*Enter.*end the input' "$work/err"; then
    echo "expected the one-line hint on standard error (input '$input'), got:"
    cat "$work/err"
    exit 1
  fi
done
