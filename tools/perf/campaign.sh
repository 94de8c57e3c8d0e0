#!/usr/bin/env bash
# The whole campaign played by the autopilot, headless: frames per CPU second of the process
# (user + system), and how many times faster than real time that is (a frame is 1/60 s).
#   tools/perf/campaign.sh [build dir, default build/release]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
exe="$build/app/stuntline"
[ -x "$exe" ] || { echo "campaign: $exe is not built" >&2; exit 2; }
python3 - "$exe" <<'PY'
import re, resource, subprocess, sys
run = subprocess.run([sys.argv[1], "--headless", "--autoplay", "--offline"], capture_output=True, text=True)
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = usage.ru_utime + usage.ru_stime
m = re.search(r"(\d+) frames in all", run.stdout)
if run.returncode != 0 or not m:
    sys.exit("campaign: the run failed (exit %d)\n%s%s" % (run.returncode, run.stdout[-2000:], run.stderr[-2000:]))
frames = int(m.group(1))
print(f"{frames} frames in {cpu:.2f} CPU s: {frames / cpu:,.0f} frames per CPU second, {frames / cpu / 60:.0f}x real time")
PY
