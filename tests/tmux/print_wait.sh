#!/bin/bash
# The real program in a real terminal waits for a printer port's command that takes the
# printout and never ends: the message line says it is printing; a key typed meanwhile
# is dropped (a "q" would quit the main menu); Esc ends the command and the job, which
# is not printed, and the program goes on; Q then ends it with status 0.
#   bash tests/tmux/print_wait.sh BINARY
set -u

name=printwait
# shellcheck source=tests/tmux/lib.sh
source "$(dirname "$0")/lib.sh" "$@"

home=$(dirname "$1")
cp "$home"/*.P91 "$home"/*.DRV "$work/c/PA91/" || fail "cannot copy the print files and drivers"

# A saved return to print, made by the program itself.
printf '%s\n' 'type 1' 'type 1' 'type JANE' 'key F2' 'key Tab' 'type JANE' 'key Tab' 'key F2' \
  'key Esc' 'type Y' 'type Q' >"$work/save.keys"
(cd "$work" && "$binary" --script="$work/save.keys" >/dev/null 2>&1)
[ -f "$work/c/PA91/JANE.PA1" ] || fail "the return to print was not saved"

# The program with its port going to the endless command.
cat >"$work/run.sh" <<RUN
#!/bin/sh
exec '$binary' "--lpt=1:|echo \\\$\\\$ >'$work/command.pid'; cat >/dev/null; exec sleep 300"
RUN
chmod +x "$work/run.sh"
binary=$work/run.sh
start 80 25
wait_for_bar

# Main menu 2, the return, the print options (Draft, to the port), every form.
for keys in 2 Enter 2 11N1YNN Tab Tab N Escape 3; do
  tm send-keys -t "$pane" "$keys"
  sleep 0.2
done
wait_for "Printing... (Esc stops)"
[ -s "$work/command.pid" ] || sleep 1
pid=$(cat "$work/command.pid" 2>/dev/null)
[ -n "$pid" ] || fail "the port's command did not start"
tm send-keys -t "$pane" q
sleep 0.3
tm send-keys -t "$pane" Escape
wait_for "Stopped: printout to LPT1 not finished"
grep -qF "MAIN MENU" "$work/pane.txt" || fail "the main menu is not back after Esc"
state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)
[ -z "$state" ] || [ "$state" = Z ] || fail "the port's command (pid $pid) still runs after Esc"
pane_dead && fail "the program ended: the key typed while it waited reached the main menu"

tm send-keys -t "$pane" Q
status=$(exit_status)
[ "$status" = 0 ] || fail "the program ended with status ${status:-unknown}, not 0"
echo "tmux print wait test passed: Esc ended the command and the job, the key typed meanwhile was dropped"
exit 0
