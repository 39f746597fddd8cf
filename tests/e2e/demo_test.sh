#!/usr/bin/env bash
# The headless demo ends by itself, exit 0, with its output piped and no standard input: nothing it
# starts may hold the pipe open after the panel has gone.
set -uo pipefail
bin=$1 source_dir=$2
work=$(mktemp -d /tmp/orvane-demo-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
output=$(env -u DISPLAY ORVANE_BIN="$bin" ORVANE_DEMO_DIR="$work" ORVANE_DEMO_ROWS=2 \
  timeout 240 "$source_dir/scripts/demo" < /dev/null | cat)
code=$?
echo "$output"
if [[ $code -ne 0 ]]; then echo "demo ended with $code (124: it did not end)"; exit 1; fi
for row in 1 2; do
  grep -q "^row $row player$row: 游戏已登录$" <<< "$output" || { echo "row $row not logged in"; exit 1; }
done
[[ -s "$work/panel.png" ]] || { echo "no panel picture"; exit 1; }
