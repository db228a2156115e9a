#!/bin/bash
# The real program in tmux windows of the wrong size:
#  0. started in an 80x24 pane, q at the size notice ends it with status 2 and its
#     message on the restored terminal;
#  1. started in an 80x24 pane it shows the size notice; grown to 80x25 it shows the
#     main menu;
#  2. shrunk while the PA-40 form is open it shows the notice and holds the keys
#     typed; grown to 90x30 it shows the form whole, with the held keys typed into it
#     and nothing outside the 80x25 screen.
#   bash tests/tmux/size.sh BINARY
set -u

name=size
# shellcheck source=tests/tmux/lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# ---- 0. Started too small and given up: status 2, the terminal back ----
start 80 24
wait_for "Esc, q or Ctrl-C ends pa91."
tm send-keys -t "$pane" q
status=$(exit_status)
[ "$status" = 2 ] || fail "q at the notice ended the program with status '$status', not 2"
capture -S -
grep -qF "pa91 needs a terminal of at least 80 columns and 25 rows; this one has 80x24" \
  "$work/pane.txt" || fail "no message on the restored terminal after q"
tm kill-server >/dev/null 2>&1

# ---- 1. Started too small ----
start 80 24
wait_for "this one has 80 columns and 24 rows."
grep -qF "stty rows 25" "$work/pane.txt" || fail "the notice does not say how to fix a console"
grep -qF "Esc, q or Ctrl-C ends pa91." "$work/pane.txt" || fail "the notice does not say how to end"
tm resize-window -t size -x 80 -y 25
wait_for_bar
tm send-keys -t "$pane" Q
wait_dead || fail "the program did not end after Q"
capture -S -
grep -qF "THANK YOU for using Quorva" "$work/pane.txt" || fail "no closing banner after Q"
tm kill-server >/dev/null 2>&1

# ---- 2. Shrunk while a form is open ----
start 80 25
wait_for_bar
tm send-keys -t "$pane" 1
sleep 0.3
tm send-keys -t "$pane" 1
wait_for "PA-40 Individual Income Tax"
tm send-keys -t "$pane" J O
wait_for "JO   "
wait_for_bar
cp "$work/pane.txt" "$work/before.txt"

tm resize-window -t size -x 60 -y 20
wait_for "this one has 60 columns and 20 rows."
grep -qF "What you type meanwhile is kept." "$work/pane.txt" ||
  fail "the notice does not say that keys are kept"
tm send-keys -t "$pane" E
sleep 0.3
capture
grep -qF "JOE" "$work/pane.txt" && fail "a key typed while the notice was up went past it"

tm resize-window -t size -x 90 -y 30
wait_for "JOE  "
cp "$work/pane.txt" "$work/after.txt"
# Rows 2 to 25 as they were, but for the held E typed into the first name (row 4);
# row 1 holds the clock.
sed -n 2,25p "$work/before.txt" | cut -c1-80 | sed '3s/JO  /JOE /' >"$work/expected.txt"
sed -n 2,25p "$work/after.txt" | cut -c1-80 >"$work/got.txt"
if ! diff "$work/expected.txt" "$work/got.txt" >"$work/diff.txt"; then
  cat "$work/diff.txt"
  fail "the form is not whole after the window grew back"
fi
# Outside the 80x25 screen the window is blank.
outside=$(cut -c81- "$work/after.txt" | tr -d ' \n')
[ -z "$outside" ] || fail "columns 81 to 90 are not blank: \"$outside\""
[ -z "$(sed -n '26,$p' "$work/after.txt" | tr -d ' \n')" ] || fail "rows 26 to 30 are not blank"

echo "tmux size test passed: q at the notice ends with 2, the notice at 80x24, the main menu at 80x25, a form kept whole through a shrink"
exit 0
