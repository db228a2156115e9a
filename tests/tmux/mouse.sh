#!/bin/bash
# The mouse in a real terminal: starts BINARY in an 80x25 tmux pane and sends it the SGR
# mouse reports a terminal sends for a click (a menu item, a field, a key-bar label, an
# answer) and the wheel in a form. The pane's mouse modes must be on while the program
# runs and off again after it ends, by quitting and by SIGTERM alike.
#   bash tests/tmux/mouse.sh BINARY
set -u

name=mouse
# shellcheck source=tests/tmux/lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# The report of the left button pressed and let go at ROW COL, or of the wheel.
click() { tm send-keys -t "$pane" -l $'\e'"[<0;$2;$1M"$'\e'"[<0;$2;$1m"; }
wheel_down() { tm send-keys -t "$pane" -l $'\e'"[<65;40;12M"; }
row() { sed -n "$1p" "$work/pane.txt"; }
modes() { tm display -p -t "$pane" '#{mouse_standard_flag}#{mouse_sgr_flag}'; }

start 80 25
wait_for_bar
[ "$(modes)" = 11 ] || fail "mouse reports (1000, SGR 1006) are not on while the program runs: $(modes)"

click 8 25 # "1  Tax return menu"
wait_for "TAX RETURN MENU"
click 11 40 # "1  Start a new tax return"
wait_for "PA-40 Individual Income Tax"

click 5 20 # the taxpayer's occupation
tm send-keys -t "$pane" -l COOK
click 4 22 # the first name, on its third character
tm send-keys -t "$pane" -l X
wait_for "X"
capture
[ "$(row 5 | cut -c20-23)" = COOK ] || fail "the click on the occupation field did not put the typing there"
[ "$(row 4 | cut -c22)" = X ] || fail "the click on the first name did not put the cursor on its third character"

wheel_down
wait_for "PG  2 of  3"

click 25 3 # "F1 Help"
wait_for "Function Key Help"
tm send-keys -t "$pane" Escape
wait_for_bar

click 25 76 # "F0Return": the return is not saved, so the program asks
wait_for "OK to quit without saving tax return?"
click 14 30 # "Y  Yes"
wait_for "MAIN MENU"
tm send-keys -t "$pane" Q
wait_dead || fail "the program did not end after Q"
capture -S -
grep -q "THANK YOU for using Quorva" "$work/pane.txt" || fail "no closing banner after Q"
[ "$(modes)" = 00 ] || fail "the mouse modes are still on after the program ended: $(modes)"

# Ended by a signal, the program turns the mouse off too.
tm kill-server >/dev/null 2>&1
start 80 25
wait_for_bar
[ "$(modes)" = 11 ] || fail "mouse reports are not on in the second run"
kill -TERM "$(tm display -p -t "$pane" '#{pane_pid}')"
wait_dead || fail "the program did not end on SIGTERM"
[ "$(modes)" = 00 ] || fail "the mouse modes are still on after SIGTERM: $(modes)"

echo "tmux mouse test passed: menu items, a field, key-bar labels, an answer and the wheel answered clicks; the modes were off after Q and after SIGTERM"
exit 0
