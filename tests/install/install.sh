#!/bin/bash
# `make install` into a DESTDIR, then the installed program run headless from a folder
# outside the build tree, with HOME and XDG_DATA_HOME on temporary folders:
#  - the files land in bin, share/pa91/PA91, share/man/man1 and share/bash-completion,
#    the manual page renders and the completion completes the commands;
#  - the manual page names the installed files under the prefix it was installed with,
#    and its KEYS section every key the README's Keys section names;
#  - the first start shows the main menu and copies the data files into
#    $XDG_DATA_HOME/pa91/PA91; without XDG_DATA_HOME they go to ~/.local/share/pa91;
#  - after an installed data file is touched, the next start copies it again and
#    keeps the user's DE91.OPT and returns;
#  - a command (pa91 check) runs on the user's options and leaves them as they were;
#  - --drive=C:DIR still decides where drive C: is;
#  - installed under ~/.local, where the shipped folder is the user's own, it runs too.
#   bash tests/install/install.sh BUILD_DIR SOURCE_DIR
set -u

build=${1:?usage: install.sh BUILD_DIR SOURCE_DIR}
source=${2:?usage: install.sh BUILD_DIR SOURCE_DIR}
work=$(mktemp -d /tmp/pa91-install-XXXXXX)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $1"
  [ -s "$work/out.txt" ] && { echo "--- standard output:"; cat "$work/out.txt"; }
  [ -s "$work/err.txt" ] && { echo "--- standard error:"; cat "$work/err.txt"; }
  exit 1
}

dest=$work/dest
prefix=/usr/local
DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
bin=$dest$prefix/bin/pa91
share=$dest$prefix/share/pa91/PA91
[ -x "$bin" ] || fail "no program at $bin"
# The renderer the printer ports' "pdf:" targets run, beside the program.
[ -x "$dest$prefix/bin/pa91-print" ] || fail "no pa91-print beside $bin"
printf 'Printed\f' | "$dest$prefix/bin/pa91-print" --printer=epson9 --out="$work/job.pdf" ||
  fail "the installed pa91-print failed"
[ "$(head -c 5 "$work/job.pdf")" = "%PDF-" ] || fail "the installed pa91-print wrote no PDF"
for f in PASCRN1.S91 PASCRN2.S91 PASCRN3.S91 DE91.S91 PAFORMS.S91; do
  [ -f "$share/$f" ] || fail "no data file $share/$f"
done
[ -f "$share/DE91.OPT" ] && fail "the user's options file is shipped"
# The bash completion, where bash-completion finds it, completing the commands and
# a command's options.
completion=$dest$prefix/share/bash-completion/completions/pa91
[ -f "$completion" ] || fail "no bash completion at $completion"
completed=$(bash -c 'source "$1"; COMP_WORDS=(pa91 ""); COMP_CWORD=1; _pa91; echo "${COMPREPLY[*]}"' _ "$completion")
[ "$completed" = "show check recalc print export import" ] || fail "pa91 completes to: $completed"
completed=$(bash -c 'source "$1"; COMP_WORDS=(pa91 recalc --n); COMP_CWORD=2; _pa91; echo "${COMPREPLY[*]}"' _ "$completion")
[ "$completed" = "--no-backup" ] || fail "pa91 recalc --n completes to: $completed"
# The command also after the machine's options, never after another option.
completed=$(bash -c 'source "$1"; COMP_WORDS=(pa91 --drive=C:/x --paper=a4 sh); COMP_CWORD=3; _pa91; echo "${COMPREPLY[*]}"' _ "$completion")
[ "$completed" = "show" ] || fail "pa91 --drive=C:/x --paper=a4 sh completes to: $completed"
completed=$(bash -c 'source "$1"; COMP_WORDS=(pa91 --script=k sh); COMP_CWORD=2; _pa91; echo "${COMPREPLY[*]}"' _ "$completion")
[ -z "$completed" ] || fail "pa91 --script=k sh completes to: $completed"
man=$dest$prefix/share/man/man1/pa91.1
[ -f "$man" ] || fail "no manual page at $man"
if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -mandoc -Tutf8 -ww -z "$man" 2>&1)
  [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
  # Every printer-port target the program's help names is in the manual page too.
  page=$(groff -mandoc -Tutf8 -rLL=300n -P-cbou "$man" 2>/dev/null)
  targets=$("$bin" --help | grep -o 'pdf[:=][^ ;,]*')
  [ -n "$targets" ] || fail "the help names no pdf target"
  for t in $targets; do
    grep -qF -- "$t" <<<"$page" || fail "the manual page does not name the target $t"
  done
  keys=$(groff -mandoc -Tascii -rLL=300n -P-cbou "$man" 2>/dev/null | sed -n '/^KEYS/,/^[A-Z]/p')
  [ -n "$keys" ] || fail "the manual page has no KEYS section"
  readme_keys=$(awk '/^## Keys/ { on = 1; next } /^## / { on = 0 } on' "$source/README.md" |
    grep -o '`[^`]*`' | tr -d '`' | sort -u)
  [ -n "$readme_keys" ] || fail "the README names no keys"
  while read -r k; do
    grep -qwF -- "$k" <<<"$keys" || fail "the manual page's KEYS section does not name $k"
  done <<<"$readme_keys"
fi
grep -qF '@PA91_PREFIX@' "$man" && fail "the installed manual page was not configured"
for f in "$prefix/bin/pa91" "$prefix/share/pa91/PA91"; do
  grep -qF -- "$f" "$man" || fail "the manual page installed under $prefix does not name $f"
done

mkdir -p "$work/elsewhere" "$work/home" "$work/xdg"
printf 'screen\ntype Q\n' >"$work/keys.txt"
# Runs the installed program from a folder outside the build tree.
run() {
  (cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$work/home" "$@" "$bin" \
    --script="$work/keys.txt" >"$work/out.txt" 2>"$work/err.txt")
}
main_menu_shown() {
  # The first screen's row 25 is the main menu's function-key bar.
  bar=$(sed -n 25p "$work/out.txt")
  [ "${bar:0:8}" = "F1 Help " ] && [ "${bar:72:8}" = "F0Return" ]
}

# ---- First start ----
run XDG_DATA_HOME="$work/xdg" || fail "the first start ended with status $?"
main_menu_shown || fail "the first start did not show the main menu"
own=$work/xdg/pa91/PA91
for f in PASCRN1.S91 PASCRN2.S91 PASCRN3.S91 DE91.S91 PAFORMS.S91; do
  cmp -s "$share/$f" "$own/$f" || fail "$f was not copied into $own"
done
[ -f "$own/DE91.OPT" ] || fail "the options were not written to $own/DE91.OPT"
[ -e "$work/elsewhere/DE91.OPT" ] && fail "the options were written to the working folder"

# ---- A newer installed file is copied again; the user's files stay ----
printf 'a return of my own' >"$own/SMITH.PA1"
cp "$own/DE91.OPT" "$work/options-before"
printf 'damaged' >"$own/PASCRN2.S91"
touch -d '2001-01-01' "$own/PASCRN2.S91"
touch "$share/PASCRN2.S91"
run XDG_DATA_HOME="$work/xdg" || fail "the second start ended with status $?"
main_menu_shown || fail "the second start did not show the main menu"
cmp -s "$share/PASCRN2.S91" "$own/PASCRN2.S91" || fail "the newer PASCRN2.S91 was not copied again"
cmp -s "$work/options-before" "$own/DE91.OPT" || fail "DE91.OPT was not kept"
[ "$(cat "$own/SMITH.PA1")" = "a return of my own" ] || fail "a return of the user's was touched"

# ---- A command of the installed program, on the user's options, changing none ----
(cd "$work/elsewhere" && env HOME="$work/home" XDG_DATA_HOME="$work/xdg" "$bin" check "$own/SMITH.PA1" \
  >"$work/out.txt" 2>"$work/err.txt")
status=$?
[ $status = 3 ] || fail "pa91 check on a file that is no return ended with status $status"
grep -qF "$own/SMITH.PA1: it is no return file of this program" "$work/err.txt" ||
  fail "pa91 check did not name the file that is no return"
cmp -s "$work/options-before" "$own/DE91.OPT" || fail "pa91 check changed DE91.OPT"

# ---- Without XDG_DATA_HOME: ~/.local/share/pa91 ----
run || fail "the start without XDG_DATA_HOME ended with status $?"
main_menu_shown || fail "the start without XDG_DATA_HOME did not show the main menu"
cmp -s "$share/DE91.S91" "$work/home/.local/share/pa91/PA91/DE91.S91" ||
  fail "without XDG_DATA_HOME the data files are not in ~/.local/share/pa91/PA91"

# ---- --drive=C: decides ----
mkdir -p "$work/mine"
(cd "$work/elsewhere" && HOME="$work/home" XDG_DATA_HOME="$work/xdg" "$bin" \
  --drive=C:"$work/mine" --script="$work/keys.txt" >"$work/out.txt" 2>"$work/err.txt") ||
  fail "the start with --drive=C: ended with status $?"
main_menu_shown || fail "the start with --drive=C: did not show the main menu"
[ -f "$work/mine/PA91/DE91.OPT" ] || fail "with --drive=C: the options are not in its PA91 folder"

# ---- Installed under ~/.local: the shipped folder is the user's own ----
home2=$work/home2
cmake --install "$build" --prefix "$home2/.local" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install into ~/.local failed"; }
(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$home2" "$home2/.local/bin/pa91" \
  --script="$work/keys.txt" >"$work/out.txt" 2>"$work/err.txt") ||
  fail "the program installed under ~/.local ended with status $?"
main_menu_shown || fail "the program installed under ~/.local did not show the main menu"
grep -qF -- "$home2/.local/share/pa91/PA91" "$home2/.local/share/man/man1/pa91.1" ||
  fail "the manual page installed under ~/.local names another prefix's data files"
[ -f "$home2/.local/share/pa91/PA91/DE91.OPT" ] ||
  fail "installed under ~/.local, the options are not beside the data files"
ls -A "$home2/.local/share/pa91/PA91" | grep -q '^\.' && fail "a temporary copy was left behind"

echo "install test passed: installed files, main menu from any folder, data files refreshed, user files kept"
exit 0
