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

binary=${1:?usage: size.sh BINARY}
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux size test skipped: tmux is not installed"
  exit 0
fi
case $binary in /*) ;; *) binary=$PWD/$binary ;; esac
if [ ! -x "$binary" ]; then
  echo "FAIL: $binary is not an executable program"
  exit 1
fi

socket=pa91-size-$$-$RANDOM
work=$(mktemp -d /tmp/pa91-size-XXXXXX)
tm() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# A private copy of the program's folder: the run writes DE91.OPT there.
mkdir -p "$work/c/PA91"
cp "$binary" "$(dirname "$binary")"/*.S91 "$work/c/PA91/" ||
  { echo "FAIL: cannot copy the program's folder"; exit 1; }
binary=$work/c/PA91/$(basename "$binary")

fail() {
  echo "FAIL: $1"
  if [ -s "$work/pane.txt" ]; then
    echo "--- the pane showed:"
    cat "$work/pane.txt"
    echo "---"
  fi
  exit 1
}

capture() { tm capture-pane -p -t size:0.0 >"$work/pane.txt" 2>/dev/null; }

# Waits until the pane shows TEXT (a fixed string), up to ten seconds.
wait_for() {
  for _ in $(seq 1 100); do
    capture
    grep -qF -- "$1" "$work/pane.txt" && return 0
    if [ "$(tm display -p -t size:0.0 '#{pane_dead}' 2>/dev/null)" = 1 ]; then
      fail "the program ended while the test waited for \"$1\""
    fi
    sleep 0.1
  done
  fail "the pane never showed \"$1\""
}

# The main menu (or a form) is up when row 25 shows a function-key bar.
wait_for_bar() {
  for _ in $(seq 1 100); do
    capture
    bar=$(sed -n 25p "$work/pane.txt")
    [ "${bar:0:8}" = "F1 Help " ] && [ "${bar:72:8}" = "F0Return" ] && return 0
    sleep 0.1
  done
  fail "row 25 never showed the function-key bar"
}

start() {  # COLUMNS ROWS
  tm start-server \; set-option -g status off \; set-option -g escape-time 10 \; \
    set-option -g remain-on-exit on \; \
    new-session -d -s size -x "$1" -y "$2" \
    "cd '$work' && exec env TERM=tmux-256color LC_ALL=C.UTF-8 '$binary'" ||
    fail "tmux could not start a session"
}

# Waits until the program has ended and tmux knows its exit status; prints it.
exit_status() {
  for _ in $(seq 1 100); do
    [ "$(tm display -p -t size:0.0 '#{pane_dead}' 2>/dev/null)" = 1 ] && break
    sleep 0.1
  done
  # See smoke.sh: a job of the server's own makes it reap a missed child.
  for i in $(seq 1 40); do
    status=$(tm display -p -t size:0.0 '#{pane_dead_status}' 2>/dev/null)
    [ -n "$status" ] && { echo "$status"; return; }
    [ $((i % 5)) = 0 ] && tm run-shell true >/dev/null 2>&1
    sleep 0.05
  done
}

# ---- 0. Started too small and given up: status 2, the terminal back ----
start 80 24
wait_for "Esc, q or Ctrl-C ends pa91."
tm send-keys -t size:0.0 q
status=$(exit_status)
[ "$status" = 2 ] || fail "q at the notice ended the program with status '$status', not 2"
tm capture-pane -p -S - -t size:0.0 >"$work/pane.txt" 2>/dev/null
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
tm send-keys -t size:0.0 Q
dead=
for _ in $(seq 1 100); do
  [ "$(tm display -p -t size:0.0 '#{pane_dead}' 2>/dev/null)" = 1 ] && { dead=1; break; }
  sleep 0.1
done
[ -n "$dead" ] || fail "the program did not end after Q"
tm capture-pane -p -S - -t size:0.0 >"$work/pane.txt" 2>/dev/null
grep -qF "THANK YOU for using Quorva" "$work/pane.txt" || fail "no closing banner after Q"
tm kill-server >/dev/null 2>&1

# ---- 2. Shrunk while a form is open ----
start 80 25
wait_for_bar
tm send-keys -t size:0.0 1
sleep 0.3
tm send-keys -t size:0.0 1
wait_for "PA-40 Individual Income Tax"
tm send-keys -t size:0.0 J O
wait_for "JO   "
wait_for_bar
cp "$work/pane.txt" "$work/before.txt"

tm resize-window -t size -x 60 -y 20
wait_for "this one has 60 columns and 20 rows."
grep -qF "What you type meanwhile is kept." "$work/pane.txt" ||
  fail "the notice does not say that keys are kept"
tm send-keys -t size:0.0 E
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
