#!/usr/bin/env python3
"""Turns the benchmark outputs into one table: each figure beside the yardstick measured in
the same run, their ratio and the goal, every one as min / median / max.
   report.py SIM_BENCH.json SOUND_BENCH.json WINDOW.json RESULTS.md
Prints the table and writes it, with the machine it ran on, to RESULTS.md."""
import datetime
import glob
import json
import os
import platform
import statistics
import subprocess
import sys


def gbench(path):
    """Google Benchmark JSON: every repetition, by benchmark name."""
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("run_type", "iteration") == "iteration":
            out.setdefault(b["run_name"], []).append(b)
    return out


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def spread(xs):
    xs = [x for x in xs if x is not None]
    return (min(xs), statistics.median(xs), max(xs)) if xs else None


def show(s, fmt):
    if not s:
        return "n/a"
    return " / ".join(fmt.format(v) for v in s)


def main():
    sim_path, sound_path, window_path, out_path = sys.argv[1:5]
    sim, sound = gbench(sim_path), gbench(sound_path)
    with open(window_path) as f:
        w = json.load(f)
    rows = []  # (figure, value, reference, ratio, goal, met)

    def row(what, value, fmt, reference="—", ratio=None, ratio_fmt="{:.2f}x", goal="", met=None):
        rows.append((what, show(value, fmt), reference, show(ratio, ratio_fmt) if ratio else "—",
                     goal, met))

    def us(name):
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
        return [b["real_time"] * scale[b["time_unit"]] for b in sim.get(name, [])]

    s = w["sim"]
    speed = spread(s["speedups"])
    row(f"`vostrel-sim` through {s['virtual_s'] / 60:.0f} played game minutes, start-up "
        "included", speed, "{:,.0f}x real time", goal="≥ 20,000x",
        met=speed and speed[1] >= 20000)
    if s.get("instructions"):
        row("`vostrel-sim` instructions through the same game minutes (callgrind, one run)",
            (s["instructions"] / 1e6,), "{:.1f} M", goal="(steadier than the clock)")
    rss = w["sim_no_dump_rss_mb"]
    growth = (rss["10"] - rss["1"]) / 9
    row("`vostrel-sim` memory with no dump, growth per virtual hour (1 h: "
        f"{rss['1']:.1f} MB, 10 h: {rss['10']:.1f} MB)", (growth,) * 3, "{:.2f} MB",
        goal="flat (< 0.1 MB)", met=growth < 0.1)

    for mode, what in (("game", "running game"), ("attract", "attract mode")):
        c = w[f"cpu_{mode}"]
        cpu = spread(c["samples"])
        bare = spread(w.get(f"bare_audio_cpu_{mode}") or [])
        ratio = spread([a / b for a, b in zip(c["samples"], w.get(f"bare_audio_cpu_{mode}", []))
                        if b > 0])
        row(f"CPU of the {what} under Xvfb, loop and sound thread ({len(c['samples'])} x "
            f"{w.get('window_s', 20):g} s)", cpu, "{:.2f} %",
            reference=f"bare SDL audio device {show(bare, '{:.2f} %')}", ratio=ratio,
            goal="≤ 1 % of a core" if mode == "game" else "",
            met=(cpu[1] <= 1) if mode == "game" and cpu else None)

    for period in (512, 4096):
        mix = spread([b["core%"] for b in sound.get(f"MixOneSecond/{period}", [])])
        row(f"Mixing all 13 sounds at once, {period}-frame periods", mix, "{:.3f} % of a core",
            goal="≤ 0.1 %", met=mix and mix[1] <= 0.1)

    # audio_latency's runs, beside the mixer's figures.
    runs = []
    for path in sorted(glob.glob(os.path.join(os.path.dirname(sound_path), "latency-*.json"))):
        with open(path) as f:
            runs.append(json.load(f))
    if runs:
        game = spread([r["game"]["latency_ms"]["p99"] for r in runs])
        bare = spread([r["bare"]["latency_ms"]["p99"] for r in runs])
        whole = sum(r["game"]["heard_whole"] for r in runs)
        plays = sum(r["game"]["plays"] for r in runs)
        row(f"Sound from Play to the callback that carries it, 99th percentile ({plays} plays "
            f"from rest, {whole} heard whole; {runs[0]['driver']} driver)", game, "{:.2f} ms",
            reference=f"bare SDL audio device {show(bare, '{:.2f} ms')}",
            ratio=spread([r["game"]["latency_ms"]["p99"] / r["bare"]["latency_ms"]["p99"]
                          for r in runs if r["bare"]["latency_ms"]["p99"] > 0]),
            goal="≤ 15 ms, every play whole", met=game[1] <= 15 and whole == plays)
        row("Sound thread while nothing plays", spread([r["game"]["idle_cpu_percent"] for r in runs]),
            "{:.3f} %", reference="bare SDL audio device " +
            show(spread([r["bare"]["idle_cpu_percent"] for r in runs]), "{:.3f} %"),
            goal="at rest")

    ff = w["first_frame_ms"]
    game, bare = ff["samples"], ff.get("bare_window_samples") or []
    ratio = spread([g / b for g, b in zip(game, bare) if b > 0])
    row(f"Start to first frame under Xvfb (exec to first present, {len(game)} runs)",
        spread(game), "{:.0f} ms", reference=f"bare SDL window {show(spread(bare), '{:.0f} ms')}",
        ratio=ratio, goal="≤ 60 ms median, ≤ 1.3x",
        met=bool(ratio) and statistics.median(game) <= 60 and ratio[1] <= 1.3)

    counts = w.get("first_frame_instructions") or {}
    if counts.get("game") and counts.get("bare_window"):
        g, b = counts["game"] / 1e6, counts["bare_window"] / 1e6
        row("Instructions from exec to the first present (callgrind, one run)", (g,),
            "{:.1f} M", reference=f"bare SDL window {b:.1f} M", ratio=(g / b,),
            goal="(steadier than the clock)")

    paint, copy = us("BM_PaintAll"), us("BM_FrameMemcpy")
    ratio = spread([p / c for p, c in zip(paint, copy) if c > 0])
    row("Full repaint of the 1024 x 768 window", spread(paint), "{:.0f} µs",
        reference=f"memcpy of its bytes {show(spread(copy), '{:.0f} µs')}", ratio=ratio,
        goal="≤ 2x", met=bool(ratio) and ratio[1] <= 2)
    row("Repaint after one tick, running game", spread(us("BM_RepaintAfterTick/game:1")),
        "{:.1f} µs", goal="(a tick is 40 ms)")

    for mode, what in (("game", "running game"), ("attract", "attract mode")):
        per = [t for t in w.get(f"timers_{mode}_windows") or [] if t]
        sleepers = w.get(f"sleep_baseline_{mode}") or []
        if not per:
            continue
        ticks = sum(t["ticks"] for t in per)
        med_late = spread([t["median_ms"] for t in per])
        row(f"Tick lateness, {what}, median ({ticks} ticks in {len(per)} windows)", med_late,
            "{:.2f} ms", reference=f"bare sleeper {show(spread([b['median_ms'] for b in sleepers]), '{:.2f} ms')}",
            goal="≤ 0.3 ms", met=med_late[1] <= 0.3)
        p99 = spread([t["p99_ms"] for t in per])
        ratio = spread([t["p99_ms"] / b["p99_ms"] for t, b in zip(per, sleepers) if b["p99_ms"] > 0])
        row(f"Tick lateness, {what}, 99th percentile", p99, "{:.2f} ms",
            reference=f"bare sleeper {show(spread([b['p99_ms'] for b in sleepers]), '{:.2f} ms')}",
            ratio=ratio, goal="no worse than the bare sleeper (≤ 1x)",
            met=bool(ratio) and ratio[1] <= 1)
        t = w[f"timers_{mode}"]
        row(f"Drift over the run, {what} (last 10 s against first 10 s; "
            f"{t['skipped_ticks']} ticks skipped)", (t["drift_ms"],) * 3, "{:+.3f} ms",
            goal="none", met=abs(t["drift_ms"]) < 0.5)

    row("Peak memory, the running game / attract mode (max RSS)",
        (w["max_rss_game_mb"], w["max_rss_attract_mb"]), "{:.1f} MB", goal="< 64 MB",
        met=max(w["max_rss_game_mb"], w["max_rss_attract_mb"]) < 64)
    row("Peak memory, `vostrel-sim` through the long script (max RSS)", (s["max_rss_mb"],),
        "{:.1f} MB", goal="< 64 MB", met=s["max_rss_mb"] < 64)

    mark = {True: "yes", False: "**no**", None: ""}
    lines = ["| figure (min / median / max) | measured | reference, same run | ratio | goal | met |",
             "|---|---|---|---|---|---|"]
    lines += [f"| {a} | {b} | {c} | {d} | {e} | {mark[m]} |" for a, b, c, d, e, m in rows]
    for a, b, c, d, e, m in rows:
        print(f"{a}\n    {b}   ref {c}   ratio {d}   goal {e}   "
              f"{'' if m is None else 'ok' if m else 'MISSED'}")

    def threads(mode):
        c = w[f"cpu_{mode}"]
        t, wk = c.get("threads_median") or {}, c.get("wakeups_per_s_median") or {}
        per = ", ".join(f"{'the loop' if n == 'main' else n} {v:.2f} %"
                        + (f" ({wk[n]:.0f} wake-ups/s)" if n in wk else "")
                        for n, v in sorted(t.items()) if v >= 0.005)
        if c.get("frames_per_s"):
            per += f"; {c['frames_per_s']:.0f} frames shown a second over the run"
        return per

    extra = [
        f"- CPU by thread (medians): game {threads('game')}; attract {threads('attract')}.",
        f"- X server's own CPU over the same windows (not counted above): game "
        f"{w['cpu_game']['x_server_median']:.2f} %, attract {w['cpu_attract']['x_server_median']:.2f} %.",
        f"- First frames (ms), game: {', '.join(f'{v:.0f}' for v in game)}; bare window: "
        f"{', '.join(f'{v:.0f}' for v in bare)}; of the game's median, "
        f"{ff['median'] - ff['since_host_median']:.0f} ms pass before its SDL host starts.",
    ]
    for mode in ("game", "attract"):
        t = w[f"timers_{mode}"]
        if t:
            per = "; ".join(f"{n} {v['ticks']} ticks, median {v['median_ms']:.2f}, worst "
                            f"{v['worst_ms']:.2f}" for n, v in t["per_timer"].items())
            extra.append(f"- Ticks by timer, {mode} (ms late): {per}.")
    try:
        load = os.getloadavg()[0]
    except OSError:
        load = float("nan")
    try:
        rev = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True,
                             text=True).stdout.strip()
    except OSError:
        rev = "?"
    with open(out_path, "w") as f:
        f.write("# Measured performance\n\n")
        f.write(f"Recorded by `bench/run.sh` on {datetime.date.today().isoformat()} at commit "
                f"{rev or '?'}: {cpu_model()}, {os.cpu_count()} cores, load average "
                f"{load:.1f} at the end of the run. Release build. Each yardstick ran in the "
                "same run as its figure, in turn with it or beside it; ratios are taken pair by "
                "pair. The real game runs under Xvfb (1024 x 768, no window manager) with "
                "SDL's dummy audio driver. The machine is shared: a wide min-max says it was "
                "busy.\n\n")
        f.write("\n".join(lines) + "\n\n")
        f.write("\n".join(extra) + "\n")
    print(f"\nwritten to {out_path}")


if __name__ == "__main__":
    main()
