#!/usr/bin/env bash
# scripts/run says so, before building anything, when the port its local
# build talks to is taken. Runs in a network of its own, so the machine's
# own port is neither needed nor touched.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
if [ -z "${ORV_IN_PRIVATE_NET:-}" ]; then
  unshare -rn true 2>/dev/null || { echo "no private network namespace here"; exit 77; }
  exec env ORV_IN_PRIVATE_NET=1 unshare -rn "$0" "$@"
fi
ip link set lo up
work="$(mktemp -d)"
python3 -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 8765))
s.listen()
open(sys.argv[1], "w").close()
while True:
    s.accept()[0].close()
' "$work/listening" &
holder=$!
trap 'kill $holder 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  [ -e "$work/listening" ] && break
  sleep 0.1
done
status=0
timeout 60 "$root/scripts/run" >"$work/out" 2>&1 || status=$?
if [ "$status" -ne 1 ] || ! grep -q "port 8765 on 127.0.0.1 is taken" "$work/out"; then
  echo "scripts/run ended with $status, saying:"
  cat "$work/out"
  exit 1
fi
