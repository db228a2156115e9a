#!/usr/bin/env bash
# A fuzz target that starts the program, run while another process holds the lock of
# the temporary folder of the drive image it is given: it works on drives of its own,
# so it runs its corpus all the same, as fuzzers run side by side (-jobs) must.
#   bash fuzz/own_drives.sh TARGET CORPUS DRIVE_C
set -eu
target=$1 corpus=$2 image=$3
work=$(mktemp -d /tmp/pa91-own-drives-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/PA91"
cp "$image"/PA91/*.S91 "$work/c/PA91/"
rm -f "$work/c/PA91/TEMP!.S91"
PA91_DRIVE_C="$work/c" flock "$work/c/PA91/TEMP!.LCK" "$target" "$corpus"
