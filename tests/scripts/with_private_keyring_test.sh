#!/usr/bin/env bash
# scripts/with_private_keyring ended by a signal leaves nothing behind: not
# its command, its keyring daemon, its bus, nor its folder.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/with_private_keyring"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Polls for up to ten seconds.
within() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
session_of() { ps -o pid=,comm= -s "$1" || true; }
failed=0
for signal in TERM HUP; do
  mkdir -p "$work/$signal/tmp"
  # A session of its own, so whatever the script started is found by it.
  TMPDIR="$work/$signal/tmp" setsid "$script" bash -c 'echo "$$" >"$0"; exec sleep 300' "$work/$signal/command" &
  leader=$!
  if ! within test -s "$work/$signal/command"; then
    echo "SIG$signal: the command did not start"; failed=1; kill -KILL -- "-$leader" 2>/dev/null || true; continue
  fi
  started=$(session_of "$leader")
  for name in dbus-daemon gnome-keyring-d sleep; do
    grep -q "$name" <<<"$started" || { echo "SIG$signal: no $name in the run: $started"; failed=1; }
  done
  kill "-$signal" "$leader"
  wait "$leader" || true
  if ! within test -z "$(session_of "$leader")"; then
    echo "SIG$signal: left behind: $(session_of "$leader")"; failed=1
    kill -KILL -- "-$leader" 2>/dev/null || true
  fi
  if [ -n "$(ls -A "$work/$signal/tmp")" ]; then
    echo "SIG$signal: folders left behind: $(ls -A "$work/$signal/tmp")"; failed=1
  fi
done
exit "$failed"
