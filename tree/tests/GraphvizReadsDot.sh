#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# GraphvizReadsDot.sh PROGRAM: Graphviz's reader (as dot, nop and gvpr use it) reads what
# PROGRAM writes without a complaint, and gvpr finds each plain label at its full length (the
# pieces of a long one joined).
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$program" >"$work/graph.dot"
nop "$work/graph.dot" >"$work/canon.dot" 2>"$work/errors"  # reads it as dot does, without laying it out
if [ -s "$work/errors" ]; then
  echo "Graphviz complained:" >&2
  cat "$work/errors" >&2
  exit 1
fi
printf 'N{printf("%%d\\n", length($.label))}\n' >"$work/lengths.g"
gvpr -f "$work/lengths.g" "$work/graph.dot" >"$work/found"
"$program" --lengths >"$work/expected"
paste "$work/expected" "$work/found" | awk '$1 != "-" && $1 != $2 { print "label " NR ": " $1 " bytes written, " $2 " read"; bad = 1 } END { exit bad }'
echo "Graphviz read $(wc -l <"$work/expected") labels"
