#!/bin/bash
# The Debian package `make deb` built: its files where the README says, dependencies
# computed, and the program unpacked from it run: the full-screen program headless to
# its main menu, and a command on a return it saved, with HOME on a temporary folder.
#   bash tests/install/deb.sh PACKAGE.deb
set -u
deb=${1:?usage: deb.sh PACKAGE.deb}
work=$(mktemp -d /tmp/pa91-deb-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $1"
  exit 1
}
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/pa91 ./usr/bin/pa91-print ./usr/share/pa91/PA91/PASCRN1.S91 \
  ./usr/share/man/man1/pa91.1.gz ./usr/share/man/man1/pa91-print.1.gz \
  ./usr/share/bash-completion/completions/pa91 ./usr/share/doc/pa91/copyright \
  ./usr/share/doc/pa91/changelog.gz; do
  grep -qxF -- "$f" <<<"$files" || fail "the package holds no $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libncursesw6' <<<"$depends" || fail "the dependencies were not computed: $depends"
dpkg-deb -x "$deb" "$work/root"
bin=$work/root/usr/bin/pa91
mkdir -p "$work/home"
# A new return saved as TRIAL with a name, then the main menu left.
printf 'type 1\ntype 1\ntype JOHN\nkey F2\nkey Tab\ntype TRIAL\nkey Tab\ntype ADAMS JOHN\nkey F2\nkey Esc\ntype Q\n' >"$work/keys.txt"
(cd "$work" && HOME="$work/home" "$bin" --script="$work/keys.txt" >"$work/out.txt" 2>"$work/err.txt") ||
  fail "the packaged program ended with status $? ($(cat "$work/err.txt"))"
own=$work/home/.local/share/pa91/PA91
[ -f "$own/PASCRN1.S91" ] || fail "the packaged program did not set up ~/.local/share/pa91"
return=$own/TRIAL.PA1
[ -f "$return" ] || fail "the packaged program did not save the return TRIAL"
{
  (cd "$work" && HOME="$work/home" "$bin" show "$return" >"$work/show.txt" 2>&1) ||
    fail "pa91 show of the saved return failed: $(cat "$work/show.txt")"
  grep -q 'You  *JOHN' "$work/show.txt" || fail "pa91 show did not show the saved name"
}
(cd "$work" && HOME="$work/home" "$bin" check "$work/keys.txt" >/dev/null 2>"$work/err.txt")
[ $? = 3 ] || fail "pa91 check of a file that is no return did not end with status 3"
echo "the package is whole and its program runs"
