#!/bin/bash
# The Debian package on a fresh Debian 12: a minimal bookworm root made with debootstrap
# (or unpacked from its cached tarball) under BUILD_DIR/deb-fresh, the package
# installed there as the README says, `apt-get install -y ./pa91_VERSION_amd64.deb`,
# with its dependencies pulled from the archive (every library its programs link from
# a package its dependencies pull in), and then, as a user who is not root, with a HOME
# of their own:
#  - pa91 --version names the package's version;
#  - a return made by the installed program from a key script (the README's first
#    return: wages of 42000, F4, saved as SMITH), then pa91 show, pa91 check and
#    pa91 print --pdf on it (its text in Liberation Mono), export, import and recalc;
#    man pa91 and pa91-print, and the bash completion;
#  - the full-screen pa91 in an 80x25 tmux pane: the main menu, the list of saved
#    returns naming SMITH, and Q ending it with its banner and status 0;
#  - an upgrade to a next version whose files are newer: the user's copies of the data
#    files replaced at the next start, the return untouched;
#  - dpkg -r pa91 (then dpkg -P) removes the program and its data files and leaves the
#    user's returns and options in ~/.local/share/pa91 as they were.
# Runs as root (debootstrap, chroot, mount). /proc, /dev and /dev/pts are mounted in the
# root only while it runs, and unmounted whatever happens. The archive is the one this
# machine's apt uses for bookworm (read from /etc/apt/sources.list*), or
# PA91_FRESH_MIRROR. PA91_FRESH_REBUILD=1 makes the root anew, not from the cache.
#   bash scripts/deb_fresh_test.sh BUILD_DIR [PACKAGE.deb]
set -u

build=${1:?usage: deb_fresh_test.sh BUILD_DIR [PACKAGE.deb]}
build=$(cd "$build" && pwd -P) || exit 1
deb=${2:-}
if [ -z "$deb" ]; then
  debs=("$build"/deb/pa91_*.deb)
  [ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] ||
    { echo "FAIL: no single package in $build/deb (run make deb first)"; exit 1; }
  deb=${debs[0]}
fi
[ -f "$deb" ] || { echo "FAIL: no package $deb"; exit 1; }
deb=$(cd "$(dirname "$deb")" && pwd -P)/$(basename "$deb")
export PATH=$PATH:/usr/sbin:/sbin

suite=bookworm
dir=$build/deb-fresh
root=$dir/root
cache=$dir/$suite-minbase.tar
user=filer
home=/home/$user
own=$home/.local/share/pa91/PA91
socket=pa91-fresh
started=$(date +%s)
mounted=()

phase_start=$started
phases=()
phase() {  # NAME: the time since the last phase, kept for the closing summary
  local now
  now=$(date +%s)
  phases+=("$1 $((now - phase_start))s")
  phase_start=$now
}

fail() {
  echo "FAIL: $1"
  for f in "$dir"/last.out "$dir"/last.err; do
    [ -s "$f" ] && { echo "--- ${f##*/}:"; tail -40 "$f"; }
  done
  exit 1
}

[ "$(id -u)" = 0 ] || fail "the fresh install test runs as root (debootstrap, chroot and mount need it)"
mkdir -p "$dir" || fail "cannot make $dir"
rm -f "$dir"/last.out "$dir"/last.err
if ! command -v debootstrap >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >"$dir/apt.log" 2>&1 ||
    { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap; } \
      >"$dir/apt.log" 2>&1 || fail "cannot install debootstrap (log: $dir/apt.log)"
fi

# ---- The root is never removed while anything is mounted in it ----
mounts_inside() { awk -v r="$root" '$5 == r || index($5, r "/") == 1 { print $5 }' /proc/self/mountinfo; }
processes_inside() {
  local p link
  for p in /proc/[0-9]*; do
    link=$(readlink "$p/root" 2>/dev/null) || continue
    [ "$link" = "$root" ] && echo "${p#/proc/}"
  done
}
cleanup() {
  local i p
  if [ -d "$root" ]; then
    chroot --userspec=$user:$user "$root" /usr/bin/env -i HOME=$home /usr/bin/tmux -L $socket \
      kill-server >/dev/null 2>&1
    # What this test started in the root and left running (tmux, pa91): ended by id.
    for p in $(processes_inside); do kill "$p" 2>/dev/null; done
    sleep 0.2
    for p in $(processes_inside); do kill -9 "$p" 2>/dev/null; done
  fi
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null ||
      echo "warning: cannot unmount ${mounted[i]}" >&2
  done
  mounted=()
  # What an interrupted debootstrap left mounted in the root, deepest first.
  for p in $(mounts_inside | sort -r); do umount "$p" 2>/dev/null || umount -l "$p" 2>/dev/null; done
  if [ -n "$(mounts_inside)" ]; then
    echo "warning: still mounted in $root: $(mounts_inside | tr '\n' ' ')" >&2
  fi
}
trap cleanup EXIT
trap 'echo "FAIL: interrupted"; exit 130' INT TERM HUP

remove_root() {
  [ -e "$root" ] || return 0
  [ -z "$(mounts_inside)" ] || fail "something is still mounted in $root: $(mounts_inside | tr '\n' ' ')"
  rm -rf --one-file-system "$root" || fail "cannot remove the old root $root"
}

# ---- The archive: the one this machine's apt uses for bookworm ----
# Prints "URI SUITE" for each enabled deb entry of the one-line and the deb822 files.
apt_entries() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } print $i, $(i + 1) }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush() { if (deb && enabled) for (u in uris) for (s in suites) print u, s
                            deb = 0; enabled = 1; delete uris; delete suites }
         BEGIN { enabled = 1 }
         /^[ \t]*$/ { flush(); next }
         /^#/ { next }
         tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
         tolower($1) == "enabled:" { enabled = ($2 != "no") }
         tolower($1) == "uris:" { for (i = 2; i <= NF; i++) uris[$i] = 1 }
         tolower($1) == "suites:" { for (i = 2; i <= NF; i++) suites[$i] = 1 }
         END { flush() }' "$f"
  done
}
entries=$(apt_entries | sort -u)
mirror=${PA91_FRESH_MIRROR:-$(awk -v s=$suite '$2 == s { print $1; exit }' <<<"$entries")}
[ -n "$mirror" ] ||
  fail "this machine's apt names no archive for $suite in /etc/apt/sources.list*: set PA91_FRESH_MIRROR"
security=$(awk -v s=$suite-security '$2 == s { print $1; exit }' <<<"$entries")

# ---- The root: from the cache, or made with debootstrap and cached ----
remove_root
if [ -f "$cache" ] && [ "${PA91_FRESH_REBUILD:-}" != 1 ]; then
  mkdir -p "$root" && tar --numeric-owner -xpf "$cache" -C "$root" ||
    fail "cannot unpack the cached root $cache"
  made="unpacked from $cache"
else
  keyring=()
  [ -f /usr/share/keyrings/debian-archive-keyring.gpg ] &&
    keyring=(--keyring=/usr/share/keyrings/debian-archive-keyring.gpg)
  debootstrap --variant=minbase "${keyring[@]}" $suite "$root" "$mirror" >"$dir/debootstrap.log" 2>&1 ||
    { tail -20 "$dir/debootstrap.log"; fail "debootstrap of $suite from $mirror failed (log: $dir/debootstrap.log)"; }
  {
    echo "deb $mirror $suite main"
    echo "deb $mirror $suite-updates main"
    [ -n "$security" ] && echo "deb $security $suite-security main"
  } >"$root/etc/apt/sources.list"
  chroot "$root" apt-get clean
  rm -rf "$root"/var/lib/apt/lists/*
  tar --numeric-owner -cf "$cache.part" -C "$root" . && mv "$cache.part" "$cache" ||
    fail "cannot write the cached root $cache"
  made="made with debootstrap and cached in $cache"
fi
grep -q '^12\.' "$root/etc/debian_version" || fail "the root is no Debian 12: $(cat "$root/etc/debian_version")"
phase "root"

cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null
mount_in() {  # SOURCE TARGET [OPTIONS...]
  mkdir -p "$root$2"
  mount "${@:3}" "$1" "$root$2" || fail "cannot mount $1 on $root$2"
  mounted+=("$root$2")
}
mount_in proc /proc -t proc
mount_in /dev /dev --bind
mount_in /dev/pts /dev/pts --bind

# As root in the fresh system; its output goes to last.out and last.err.
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@" >"$dir/last.out" 2>"$dir/last.err"
}
# As the user, in their home, with the environment a login gives.
as_user() {
  chroot --userspec=$user:$user "$root" /usr/bin/env -i HOME=$home USER=$user LOGNAME=$user \
    SHELL=/bin/bash PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 TERM=xterm-256color \
    /bin/sh -c 'cd "$HOME" && exec "$@"' sh "$@" >"$dir/last.out" 2>"$dir/last.err"
}

# ---- apt-get install ./pa91_*.deb, its dependencies from the archive ----
in_root apt-get update -q || fail "apt-get update in the fresh root failed"
in_root dpkg-query -W pa91 && fail "pa91 is already installed in the fresh root"
# The user has the package in their home, private as Debian 12's adduser makes it,
# and installs it from there as root (sudo).
in_root useradd -m -s /bin/bash $user && chmod 700 "$root$home" || fail "cannot add the user $user"
in_root id -u $user && uid=$(cat "$dir/last.out")
cp "$deb" "$root$home/" && chown "$uid:$uid" "$root$home/${deb##*/}" ||
  fail "cannot copy the package into the user's home"
in_root sh -c "cd $home && apt-get install -y ./${deb##*/}" ||
  fail "apt-get install -y ./${deb##*/} failed in the fresh root"
cat "$dir/last.out" "$dir/last.err" >"$dir/install.log"
pulled=$(sed -n '/^The following NEW packages will be installed:/,/^[0-9]* upgraded/p' "$dir/last.out" |
  sed '1d;$d' | tr -s ' \n' ' ')
in_root dpkg-query -W -f='${Status}' pa91
[ "$(cat "$dir/last.out")" = "install ok installed" ] || fail "pa91 is not installed: $(cat "$dir/last.out")"
in_root ldd /usr/bin/pa91 /usr/bin/pa91-print || fail "ldd of the installed programs failed"
grep -q 'not found' "$dir/last.out" && fail "a library of the installed programs is missing: $(grep 'not found' "$dir/last.out")"
# Every library they link comes from a package that pa91's dependencies pull in, not
# from one that only a recommendation, or luck, put there.
libraries=$(awk '$2 == "=>" && $3 ~ /^\// { print $3 }' "$dir/last.out" | sort -u)
# (By name: with /lib merged into /usr/lib the path ldd gives need not be the one dpkg knows.)
in_root dpkg -S $(for l in $libraries; do echo "*/${l##*/}"; done) ||
  fail "a library of the installed programs belongs to no package"
owners=$(cut -d: -f1 "$dir/last.out" | sort -u)
in_root apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances pa91 || fail "apt-cache depends pa91 failed"
closure=$(grep -v '^ ' "$dir/last.out" | sort -u)
for o in $owners; do
  grep -qxF -- "$o" <<<"$closure" || fail "the programs link a library of $o, which pa91 does not depend on"
done
phase "install"

# tmux for the full-screen run, man and bash-completion as a standard system has them.
in_root apt-get install -y -q tmux man-db bash-completion ||
  fail "apt-get install tmux man-db bash-completion failed in the fresh root"
phase "tmux"

# ---- As the user: --version, a return, show, check, print --pdf ----
version=$(dpkg-deb -f "$deb" Version)
as_user pa91 --version || fail "pa91 --version ended with status $?"
grep -qF -- "${version%%-*}" "$dir/last.out" ||
  fail "pa91 --version does not name the package's version ${version%%-*}: $(head -1 "$dir/last.out")"

# The README's first return, typed from a key script: the name block, wages of 42000,
# F4, saved as SMITH with its taxpayer name, then the main menu left.
cat >"$root/tmp/first-return.keys" <<'EOF'
type 1
type 1
type John Q
key Tab
type Smith
key Tab
type 123-45-6789
type Teacher
key Tab
key Tab
key Tab
key Tab
key Tab
type 717-555-0100
type 12 Main St
key Tab
type Harrisburg
key Tab
type PA
type 17101
key Tab
type Harrisburg City
key Tab
type 22590
key Tab
type 1
key Tab
key Tab
type X
key PgDn
type 42000
key Enter
key F4
key F2
key Enter
type SMITH
key Tab
type John Q Smith
key Enter
key Esc
type Q
EOF
chmod 644 "$root/tmp/first-return.keys"
as_user pa91 --script=/tmp/first-return.keys || fail "the key script making the return ended with status $?"
[ -f "$root$own/PASCRN1.S91" ] || fail "the first start did not set up ~/.local/share/pa91 for the user"
[ -f "$root$own/SMITH.PA1" ] || fail "the installed program did not save ~/.local/share/pa91/PA91/SMITH.PA1"
[ "$(stat -c %u "$root$own/SMITH.PA1")" = "$uid" ] || fail "the saved return does not belong to the user"

as_user pa91 show "$own/SMITH.PA1" || fail "pa91 show SMITH.PA1 ended with status $?"
grep -q 'You  *John Q' "$dir/last.out" || fail "pa91 show does not show the taxpayer's name"
grep -q '882\.00' "$dir/last.out" || fail "pa91 show does not show the tax of 882.00"

as_user pa91 check "$own/SMITH.PA1"
status=$?
[ $status = 0 ] || fail "pa91 check of the README's first return ended with status $status"
as_user pa91 check /tmp/first-return.keys
status=$?
[ $status = 3 ] || fail "pa91 check of a file that is no return ended with status $status, not 3"

as_user pa91 print "$own/SMITH.PA1" --pdf=$home/smith.pdf || fail "pa91 print --pdf ended with status $?"
[ "$(head -c 5 "$root$home/smith.pdf")" = "%PDF-" ] || fail "pa91 print --pdf wrote no PDF"
cp "$root$home/smith.pdf" "$dir/smith.pdf"
if command -v pdftotext >/dev/null 2>&1 && command -v pdffonts >/dev/null 2>&1; then
  pdftotext -layout "$dir/smith.pdf" "$dir/smith.txt" || fail "the printed PDF does not read"
  grep -q 'Smith' "$dir/smith.txt" && grep -q '882\.00' "$dir/smith.txt" ||
    fail "the printed PDF does not hold the name and the tax of 882.00"
  # Its text in the font the package's fonts-liberation2 brings, no stand-in.
  pdffonts "$dir/smith.pdf" >"$dir/last.out" 2>"$dir/last.err" || fail "pdffonts cannot read the printed PDF"
  fonts=$(awk 'NR > 2 { print $1 }' "$dir/last.out" | sort -u)
  [ -n "$fonts" ] && ! grep -qv 'LiberationMono' <<<"$fonts" ||
    fail "the printed PDF's text is not all in Liberation Mono: $(tr '\n' ' ' <<<"$fonts")"
fi

# A return to JSON and back, and recalculated in place, by the installed commands.
as_user sh -c "pa91 export $own/SMITH.PA1 >$home/smith.json" || fail "pa91 export ended with status $?"
as_user pa91 import $home/smith.json $home/COPY.PA1 || fail "pa91 import ended with status $?"
as_user pa91 show $home/COPY.PA1 || fail "pa91 show of the imported return ended with status $?"
grep -q 'You  *John Q' "$dir/last.out" && grep -q '882\.00' "$dir/last.out" ||
  fail "the return imported from JSON does not show the name and the tax of 882.00"
as_user pa91 recalc $home/COPY.PA1 || fail "pa91 recalc ended with status $?"
phase "commands"

# ---- The manual pages and the completion, as the user finds them ----
for page in pa91-print pa91; do
  as_user env MANPAGER=cat MANWIDTH=100 man $page || fail "man $page ended with status $?"
  grep -q '^NAME' "$dir/last.out" || fail "man $page shows no manual page"
done
grep -qF /usr/share/pa91/PA91 "$dir/last.out" ||
  fail "man pa91 does not name the installed data files in /usr/share/pa91/PA91"
as_user bash -c '. /usr/share/bash-completion/bash_completion && _completion_loader pa91 &&
  COMP_WORDS=(pa91 ""); COMP_CWORD=1; _pa91; echo "${COMPREPLY[*]}"' ||
  fail "bash-completion does not load the completion of pa91"
[ "$(cat "$dir/last.out")" = "show check recalc print export import" ] ||
  fail "pa91 completes to: $(cat "$dir/last.out")"
phase "man+completion"

# ---- The full-screen program in an 80x25 tmux pane ----
tm() { as_user tmux -L $socket -f /dev/null "$@"; }
pane=fresh:0.0
capture() { tm capture-pane -p "$@" -t $pane && cp "$dir/last.out" "$dir/pane.txt"; }
pane_dead() { tm display -p -t $pane '#{pane_dead}' && [ "$(cat "$dir/last.out")" = 1 ]; }
wait_for() {  # TEXT: up to ten seconds for the pane to show it
  for _ in $(seq 1 100); do
    capture && grep -qF -- "$1" "$dir/pane.txt" && return 0
    pane_dead && break
    sleep 0.1
  done
  cp "$dir/pane.txt" "$dir/last.out" 2>/dev/null
  fail "the full-screen pa91 never showed \"$1\""
}
wait_for_title() {  # TEXT: up to ten seconds for row 1 to name it, nothing else on top
  for _ in $(seq 1 100); do
    capture && sed -n 1p "$dir/pane.txt" | grep -qF -- "$1" && ! grep -qF "John Q Smith" "$dir/pane.txt" &&
      return 0
    sleep 0.1
  done
  cp "$dir/pane.txt" "$dir/last.out" 2>/dev/null
  fail "the full-screen pa91 never went back to the $1"
}
tm start-server \; set-option -g status off \; set-option -g escape-time 10 \; \
  set-option -g remain-on-exit on \; new-session -d -s fresh -x 80 -y 25 pa91 ||
  fail "tmux could not start pa91"
wait_for "MAIN MENU"
bar=$(sed -n 25p "$dir/pane.txt")
[ "${bar:0:8}" = "F1 Help " ] && [ "${bar:72:8}" = "F0Return" ] ||
  fail "row 25 is not the main menu's function-key bar: $bar"
grep -qF "1  Tax return menu" "$dir/pane.txt" || fail "the main menu does not offer the tax return menu"
tm send-keys -t $pane 1
wait_for "2  Load a tax return from disk"
tm send-keys -t $pane 2
wait_for "John Q Smith"
tm send-keys -t $pane Escape
wait_for_title "MAIN MENU"
tm send-keys -t $pane Q
for _ in $(seq 1 100); do pane_dead && break; sleep 0.1; done
pane_dead || fail "the full-screen pa91 did not end after Q"
capture -S -
grep -qF "THANK YOU for using" "$dir/pane.txt" || fail "the closing banner is not in the terminal after Q"
status=
for _ in $(seq 1 40); do
  tm display -p -t $pane '#{pane_dead_status}' && status=$(cat "$dir/last.out")
  [ -n "$status" ] && break
  tm run-shell true
  sleep 0.05
done
[ "$status" = 0 ] || fail "the full-screen pa91 ended with status '$status', not 0"
tm kill-server
phase "full-screen"

# ---- An upgrade: the newer data files are copied again, the user's files stay ----
# The next release is this package with a higher version whose files are newer, as a
# later changelog entry makes them.
(cd "$root$own" && sha256sum SMITH.PA1) >"$dir/return.sha256" || fail "the user's return is missing"
rm -rf "$dir/next"
dpkg-deb -R "$deb" "$dir/next" || fail "cannot unpack the package for the next release"
sed -i "s/^Version: .*/Version: $version+fresh1/" "$dir/next/DEBIAN/control"
find "$dir/next/usr" -exec touch -h {} +
dpkg-deb --root-owner-group -b "$dir/next" "$root/tmp/pa91_next.deb" >/dev/null ||
  fail "cannot build the package of the next release"
rm -rf "$dir/next"
in_root sh -c "cd /tmp && apt-get install -y ./pa91_next.deb" || fail "the upgrade to $version+fresh1 failed"
in_root dpkg-query -W -f='${Version}' pa91
[ "$(cat "$dir/last.out")" = "$version+fresh1" ] || fail "the upgrade left pa91 at $(cat "$dir/last.out")"
printf 'type Q\n' >"$root/tmp/quit.keys" && chmod 644 "$root/tmp/quit.keys"
as_user pa91 --script=/tmp/quit.keys || fail "the upgraded pa91 ended with status $?"
for f in "$root"/usr/share/pa91/PA91/*; do
  [ "$(stat -c %Y "$f")" = "$(stat -c %Y "$root$own/${f##*/}" 2>/dev/null)" ] && cmp -s "$f" "$root$own/${f##*/}" ||
    fail "after the upgrade the user's ${f##*/} is not the newer installed one"
done
(cd "$root$own" && sha256sum -c --quiet "$dir/return.sha256") >"$dir/last.out" 2>"$dir/last.err" ||
  fail "the upgrade changed the user's return"
[ -f "$root$own/DE91.OPT" ] || fail "the upgrade lost the user's options"
phase "upgrade"

# ---- dpkg -r pa91: the program goes, the user's returns and options stay ----
(cd "$root$own" && sha256sum SMITH.PA1 DE91.OPT) >"$dir/kept.sha256" ||
  fail "the user's return or options are missing before dpkg -r"
in_root dpkg -r pa91 || fail "dpkg -r pa91 failed"
for f in /usr/bin/pa91 /usr/bin/pa91-print /usr/share/pa91; do
  [ -e "$root$f" ] && fail "dpkg -r pa91 left $f"
done
(cd "$root$own" && sha256sum -c --quiet "$dir/kept.sha256") >"$dir/last.out" 2>"$dir/last.err" ||
  fail "after dpkg -r pa91 the user's return and options are not as they were"
in_root dpkg -P pa91 || fail "dpkg -P pa91 failed"
in_root dpkg-query -W pa91 && fail "dpkg -P pa91 left it known to dpkg: $(cat "$dir/last.out")"
(cd "$root$own" && sha256sum -c --quiet "$dir/kept.sha256") >"$dir/last.out" 2>"$dir/last.err" ||
  fail "after dpkg -P pa91 the user's return and options are not as they were"
phase "remove"

cleanup
remove_root
echo "fresh Debian 12 root $made"
echo "apt-get install ./$(basename "$deb") pulled: $pulled"
echo "times: ${phases[*]}; all $(($(date +%s) - started))s"
echo "fresh install test passed: installed with its dependencies; as a user --version, show, check, print --pdf, export, import, recalc, man, the completion and the full-screen program; the upgrade refreshed the data files; dpkg -r and -P kept the user's files"
