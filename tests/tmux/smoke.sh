#!/bin/bash
# The real program in a real terminal: starts BINARY in an 80x25 tmux pane, waits for
# the main menu's function-key bar, presses Q, and checks the closing banner and the
# exit status.
#   bash tests/tmux/smoke.sh BINARY
set -u

name=smoke
# shellcheck source=tests/tmux/lib.sh
source "$(dirname "$0")/lib.sh" "$@"

start 80 25
wait_for_bar
lines=$(wc -l <"$work/pane.txt")
[ "$lines" -eq 25 ] || fail "the pane has $lines rows, not 25"

tm send-keys -t "$pane" Q

dead=
wait_dead && dead=1
capture -S -
[ -n "$dead" ] || fail "the program did not end after Q"
status=$(dead_status)
grep -q "THANK YOU for using Quorva" "$work/pane.txt" ||
  fail "the closing banner (\"THANK YOU for using Quorva\") is not in the terminal after the end"
[ -n "$status" ] || fail "tmux never reported the program's exit status"
[ "$status" = 0 ] || fail "the program ended with status $status, not 0"

echo "tmux smoke test passed: main menu shown, Q ended the program with the banner and status 0"
exit 0
