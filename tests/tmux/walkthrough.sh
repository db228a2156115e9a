#!/bin/bash
# The README's "Your first return" typed in a real terminal, keystroke for keystroke
# as its keystroke lists give them: starts BINARY in an 80x25 tmux pane, sends every
# list's keys and texts, and checks after each list that the values stand in their
# fields, that row 24 names the saved file, that the saved return holds its taxpayer
# name and that the return loads again.
#   bash tests/tmux/walkthrough.sh BINARY README
set -u

name=walkthrough
readme=${2:?usage: walkthrough.sh BINARY README}
# shellcheck source=tests/tmux/lib.sh
source "$(dirname "$0")/lib.sh" "$@"

# The keystroke lists of the walkthrough, one item a line: "K KEY" a key (as tmux
# names it), "T TEXT" a text typed as it stands, "E" the end of a list. A list line
# holds what is typed (columns 1-18), the keys pressed after it (19-27) and a note;
# a part whose every word is a key name is keys.
python3 - "$readme" >"$work/steps" <<'EOF' || fail "cannot read the walkthrough from $readme"
import sys
keys = {"Tab": "Tab", "Enter": "Enter", "Esc": "Escape", "PgDn": "NPage", "PgUp": "PPage",
        "Down": "Down", "Up": "Up", "Shift-Tab": "BTab"}
keys.update({f"F{n}": f"F{n}" for n in range(1, 11)})
text = open(sys.argv[1], encoding="utf-8").read()
start = text.index("## Your first return")
section = text[start:text.index("\n## ", start + 1)]
inside = False
for line in section.splitlines():
    line = line.strip("\n")
    if line.strip() == "```":
        if inside:
            print("E")
        inside = not inside
        continue
    if not inside:
        continue
    line = line[3:] if line.startswith("   ") else line
    for part in (line[:18].strip(), line[18:27].strip()):
        if not part:
            continue
        words = part.split()
        if all(w in keys for w in words):
            for w in words:
                print("K", keys[w])
        else:
            print("T", part)
EOF

lists=$(grep -c '^E$' "$work/steps")
[ "$lists" = 8 ] || fail "the walkthrough has $lists keystroke lists, not the 8 this test checks"

# Sends the items of keystroke list N (from 1).
send_list() {
  local n=0 kind item
  while IFS= read -r line; do
    kind=${line%% *}
    item=${line#* }
    if [ "$kind" = E ]; then
      n=$((n + 1))
      [ "$n" -ge "$1" ] && return 0
      continue
    fi
    [ "$n" = $(($1 - 1)) ] || continue
    if [ "$kind" = K ]; then
      tm send-keys -t "$pane" "$item"
      # A lone Esc is known only after a moment of quiet.
      if [ "$item" = Escape ]; then sleep 0.5; else sleep 0.15; fi
    else
      tm send-keys -t "$pane" -l -- "$item"
      sleep 0.15
    fi
  done <"$work/steps"
}

# Row N of the pane, without its trailing blanks.
row() { sed -n "$1p" "$work/pane.txt" | sed 's/ *$//'; }
expect_row() {  # ROW TEXT WHAT
  [ "$(row "$1")" = "$2" ] || fail "$3: row $1 is \"$(row "$1")\", not \"$2\""
}
settle() { sleep 0.5; capture; }

start 80 25
wait_for_bar

send_list 1
wait_for "First name and initial"

send_list 2
settle
expect_row 4 "  You              John Q                    Smith                 123-45-6789" "name"
expect_row 5 "  Occupation       Teacher" "occupation"
expect_row 6 "  Spouse" "the spouse's fields stay empty"
expect_row 7 "  Occupation" "the spouse's occupation stays empty"
expect_row 8 "  Telephone        717-555-0100" "telephone"
expect_row 9 "  Home address     12 Main St" "address"
expect_row 10 "  City             Harrisburg                 State  PA   ZIP code  17101" "city"
expect_row 11 "  School district  Harrisburg City            Code   22590" "school district"
expect_row 14 "  Filing status    1  1 Single                      2 Married, filing jointly" \
  "filing status"
expect_row 17 "  Extended due date, if an extension was filed            (MM-DD-YY)" \
  "the extended due date stays empty"
expect_row 19 "  Residency   X  Pennsylvania resident for all of 1991" "residency"

send_list 3
wait_for "42000.00"
capture
expect_row 3 " 1a Gross compensation (W-2 wages, salaries, tips) ....         C     42000.00" "wages"

send_list 4
wait_for "TAX =          882.00"
expect_row 19 " 10 PA TAX LIABILITY (line 9 times 2.1%) ..............                 882.00" \
  "the tax after F4"

send_list 5
wait_for "884.64"
expect_row 10 "  2 Interest income (Schedule A) ......................         *       125.50" \
  "line 2 from Schedule A"

send_list 6
wait_for "Saved C:\\PA91\\SMITH.PA1"
file=$work/c/PA91/SMITH.PA1
[ -f "$file" ] || fail "no SMITH.PA1 was saved"
taxpayer=$(dd if="$file" bs=1 skip=16 count=25 2>/dev/null | tr -d '\0' | sed 's/ *$//')
[ "$taxpayer" = "John Q Smith" ] ||
  fail "SMITH.PA1 holds the taxpayer name \"$taxpayer\", not \"John Q Smith\""

send_list 7
wait_for "Smith_______________"
expect_row 4 "  You              John Q___________________ Smith_______________  123-45-6789" \
  "the loaded return's name"
expect_row 10 "  City             Harrisburg_______________  State  PA   ZIP code  17101_____" \
  "the loaded return's city"

send_list 8
dead=
wait_dead && dead=1
capture -S -
[ -n "$dead" ] || fail "the program did not end at the walkthrough's end"
grep -q "THANK YOU for using Quorva" "$work/pane.txt" || fail "no closing banner after Q"
status=$(dead_status)
[ "$status" = 0 ] || fail "the program ended with status ${status:-unknown}, not 0"

echo "tmux walkthrough test passed: the README's first return typed as written"
exit 0
