#!/usr/bin/env bash
# tools/setup on a machine where another package install holds dpkg's lock:
# it says so and waits for the lock instead of failing at once. apt-get and
# dpkg-query are stand-ins that behave as apt does while the lock is taken.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'kill "${holder:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

mkdir -p "$work/tools" "$work/bin"
cp "$here/tools/setup" "$work/tools/setup"
printf 'libexample-dev\n' >"$work/tools/debian-packages"

cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
exit 1
STUB
cat >"$work/bin/id" <<'STUB'
#!/usr/bin/env bash
echo 0
STUB
# Without a lock timeout apt gives up at once, as it does on a busy machine.
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
for arg in "$@"; do
  if [[ "$arg" == DPkg::Lock::Timeout=* ]]; then
    echo "apt-get $*" >>"$APT_CALLS"
    exit 0
  fi
done
echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
exit 100
STUB
chmod +x "$work/bin/"*

# Another install holds the lock for the whole run.
touch "$work/lock-frontend"
python3 -c '
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(60)' "$work/lock-frontend" >"$work/holder.out" &
holder=$!
for _ in $(seq 50); do grep -q held "$work/holder.out" 2>/dev/null && break; sleep 0.1; done

export APT_CALLS="$work/apt-calls"
output="$(PATH="$work/bin:$PATH" LW_DPKG_FRONTEND_LOCK="$work/lock-frontend" "$work/tools/setup" 2>&1)" || {
  echo "tools/setup failed while another install held the lock:"
  echo "$output"
  exit 1
}
grep -q "waiting up to" <<<"$output" || { echo "no line says that setup waits: $output"; exit 1; }
grep -q "install -y --no-install-recommends libexample-dev" "$APT_CALLS" || { echo "no install ran"; cat "$APT_CALLS"; exit 1; }
echo "tools/setup waits for the dpkg lock"
