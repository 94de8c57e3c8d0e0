#!/usr/bin/env python3
"""Launch to first frame: for `stuntline --headless --frames 1` (process start, content, the first
scene's load, one frame, exit), the wall time from the launch to the end of the first frame (the
game prints the moment with --print-first-frame-time) and to the end of the process, the median
of several runs, for the build's first scene and for the gameplay scene; the peak resident memory
of such a run; and, with --callgrind, the instructions of one run, all threads and the main
thread's (stable, unlike times on a shared machine).

    tools/perf/startup.py [--build build/release] [--runs 15] [--callgrind]
"""
import argparse, os, resource, statistics, subprocess, sys, tempfile, time

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
parser = argparse.ArgumentParser()
parser.add_argument("--build", default=os.path.join(root, "build", "release"))
parser.add_argument("--runs", type=int, default=15)
parser.add_argument("--callgrind", action="store_true")
args = parser.parse_args()
exe = os.path.join(args.build, "app", "stuntline")
if not os.access(exe, os.X_OK):
    sys.exit(f"startup: {exe} is not built")

with tempfile.TemporaryDirectory(prefix="startup.") as scratch:
    def command(scene):
        cmd = [exe, "--headless", "--frames", "1", "--offline", "--print-first-frame-time",
               "--save", os.path.join(scratch, "save.db")]
        return cmd + ["--scene", scene] if scene else cmd

    scenes = ("", "GamePlay")
    for scene in scenes:
        firsts, wholes = [], []
        for _ in range(args.runs):
            # The game prints CLOCK_MONOTONIC at the end of its first frame; time.monotonic_ns
            # reads the same clock.
            t0 = time.monotonic_ns()
            run = subprocess.run(command(scene), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 text=True, errors="replace")
            wholes.append((time.monotonic_ns() - t0) / 1e9)
            if run.returncode != 0:
                sys.exit(f"startup: {' '.join(command(scene))} exited with {run.returncode}")
            stamp = [l for l in run.stderr.splitlines() if l.startswith("first frame at ")]
            if not stamp:
                sys.exit("startup: the game did not report its first frame")
            firsts.append((int(stamp[-1].split()[-1]) - t0) / 1e9)
        print(f"{scene or 'first scene':12} launch to first frame median {statistics.median(firsts) * 1e3:6.1f} ms"
              f" (best {min(firsts) * 1e3:.1f}); whole run with exit median"
              f" {statistics.median(wholes) * 1e3:.1f} ms; {args.runs} runs")
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    print(f"peak resident memory of those runs: {peak / 1024:.1f} MB")
    if args.callgrind:
        for scene in scenes:
            out = os.path.join(scratch, f"cg.{scene or 'first'}.out")
            cg = subprocess.run(["valgrind", "--tool=callgrind", "--separate-threads=yes",
                                 f"--callgrind-out-file={out}"] + command(scene),
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            collected = [l for l in cg.stderr.splitlines() if "Collected" in l]
            if cg.returncode != 0 or not collected:
                sys.exit("startup: the callgrind run failed:\n" + cg.stderr[-2000:])
            # Thread 1 is the main thread, the one the first frame waits for (clips are resampled
            # on workers meanwhile).
            main = 0
            with open(out + "-01") as f:
                for line in f:
                    if line.startswith("summary:") or line.startswith("totals:"):
                        main = int(line.split()[1])
                        break
            print(f"{scene or 'first scene':12} {int(collected[-1].split()[-1]):,} instructions,"
                  f" {main:,} of them on the main thread")
