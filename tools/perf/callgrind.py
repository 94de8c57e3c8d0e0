#!/usr/bin/env python3
"""Instructions per call of a function inside a benchmark, counted by callgrind. Instruction
counts are stable from run to run, unlike times on a machine shared with other work.

    tools/perf/callgrind.py frame      # a headless gameplay frame: level 0, the autopilot driving
                                       # (3,000 frames after the load and 60 frames of warm-up)
    tools/perf/callgrind.py physics    # the engine frame of one physics step / a bare Bullet step
    tools/perf/callgrind.py spread     # level 0 to the finish and the ad after it: instructions of
                                       # the worst frame against the median (times are too noisy)
    tools/perf/callgrind.py drawn      # the same gameplay frame drawn by Mesa's software rasteriser
                                       # at 1280x720, low and high quality (20 frames each, every
                                       # pixel's work counted: the rasteriser runs on the calling
                                       # thread); a few minutes
    tools/perf/callgrind.py all
Options: --build DIR (default build/release), --keep (print where the profiles are).
Only the instructions inside the named function are counted (loading and the benchmark's own
bookkeeping are not); "calls" is how often it was entered from outside itself.
"""
import argparse, os, re, subprocess, sys, tempfile

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

DRAWN = "(anonymous namespace)::MeasuredDrawnFrame(sl::Engine&, sl::RenderSystem&, sl::Image&)"
# name: (benchmark executable, benchmark filter, function counted)
MEASURES = {
    "frame": ("game_bench", "BM_GamePlayFrame", "(anonymous namespace)::MeasuredFrame(sl::Engine&)"),
    "drawn_low": ("game_bench", "BM_GamePlayFrameOffscreen/high:0/steps:0/iterations:20", DRAWN),
    "drawn_high": ("game_bench", "BM_GamePlayFrameOffscreen/high:1/steps:0/iterations:20", DRAWN),
    "engine_step": ("physics_bench", "BM_EngineFrameWithOnePhysicsStep", "(anonymous namespace)::MeasuredFrame(sl::Engine&)"),
    "bullet_step": ("physics_bench", "BM_BareBulletStep", "(anonymous namespace)::MeasuredStep((anonymous namespace)::BareWorld&)"),
}
GROUPS = {"frame": ["frame"], "physics": ["engine_step", "bullet_step"], "spread": [],
          "drawn": ["drawn_low", "drawn_high"],
          "all": ["frame", "engine_step", "bullet_step"]}


def spread(build):
    """One callgrind dump per measured frame of BM_LevelWithAdFrames; worst against median."""
    path = os.path.join(build, "bench", "game_bench")
    with tempfile.TemporaryDirectory(prefix="callgrind.spread.") as folder:
        out = os.path.join(folder, "cg.out")
        run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", "--collect-atstart=no",
                              "--toggle-collect=(anonymous namespace)::MeasuredFrame(sl::Engine&)",
                              "--dump-after=(anonymous namespace)::MeasuredFrame(sl::Engine&)", path,
                              "--benchmark_filter=^BM_LevelWithAdFrames(/|$)"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if run.returncode != 0 or "ERROR OCCURRED" in run.stdout:
            sys.exit(f"callgrind: game_bench failed:\n{run.stdout[-2000:]}{run.stderr[-2000:]}")
        finish = re.search(r"finish_frame=(\d+)", run.stdout)
        counts = []
        for name in os.listdir(folder):
            m = re.match(r"cg\.out\.(\d+)$", name)
            if not m:
                continue
            with open(os.path.join(folder, name)) as f:
                for line in f:
                    if line.startswith("summary:") or line.startswith("totals:"):
                        counts.append((int(m.group(1)), int(line.split()[1])))
                        break
    counts = [ir for _, ir in sorted(counts) if ir > 0]
    if len(counts) < 100:
        sys.exit("callgrind: too few frames were dumped")
    ordered = sorted(counts)
    median = ordered[len(ordered) // 2]
    worst = max(counts)
    at = counts.index(worst)
    line = f"frames {len(counts)}  median {median:,}  worst {worst:,} (frame {at})  worst / median {worst / median:.2f}"
    if finish:
        f = int(finish.group(1))
        driving = max(counts[:f])
        line += f"; driving only (before frame {f}): worst {driving:,}, {driving / median:.2f}x"
    print(line)


def measure(build, name, keep):
    exe, bench, function = MEASURES[name]
    path = os.path.join(build, "bench", exe)
    if not os.access(path, os.X_OK):
        sys.exit(f"callgrind: {path} is not built")
    fd, out = tempfile.mkstemp(prefix=f"callgrind.{name}.")
    os.close(fd)
    # A short minimum time keeps the physics benchmarks quick under valgrind (a few hundred steps).
    extra = ["--benchmark_min_time=0.3"] if name in ("engine_step", "bullet_step") else []
    # Mesa's software rasteriser on the calling thread, so that its work is counted in the frame.
    env = dict(os.environ, LP_NUM_THREADS="0")
    run = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", "--collect-atstart=no",
                          f"--toggle-collect={function}", path, f"--benchmark_filter=^{bench}(/|$)"] + extra,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    if run.returncode != 0:
        sys.exit(f"callgrind: {exe} failed:\n{run.stderr[-3000:]}")
    total, calls, names, pending = None, 0, {}, False
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                total = int(line.split()[1])
            m = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
            if m and m.group(2):
                names[m.group(1)] = m.group(2).strip()
            if m and line.startswith("cfn="):
                pending = names.get(m.group(1), "") == function
                continue
            if pending and line.startswith("calls="):
                calls += int(line.split("=")[1].split()[0])
            pending = False
    if not total or not calls:
        sys.exit(f"callgrind: nothing was counted for {function} in {out}")
    if keep:
        print(f"  profile: {out}  (callgrind_annotate --inclusive=yes {out} | less)")
    else:
        os.remove(out)
    return total / calls, calls


parser = argparse.ArgumentParser()
parser.add_argument("what", nargs="?", default="frame", choices=sorted(GROUPS))
parser.add_argument("--build", default=os.path.join(root, "build", "release"))
parser.add_argument("--keep", action="store_true")
args = parser.parse_args()
results = {}
if args.what == "spread":
    spread(args.build)
for name in GROUPS[args.what]:
    per, calls = measure(args.build, name, args.keep)
    results[name] = per
    print(f"{name:12} {per:12,.0f} instructions per call ({calls} calls)")
if "engine_step" in results and "bullet_step" in results:
    print(f"engine frame / bare Bullet step: {results['engine_step'] / results['bullet_step']:.2f}x")
