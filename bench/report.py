#!/usr/bin/env python3
"""Turns the benchmark outputs into one table: each figure beside its target.
   report.py SIM_BENCH.json SOUND_BENCH.json WINDOW.json RESULTS.md
Prints the table and writes it, with the machine it ran on, to RESULTS.md."""
import datetime
import json
import os
import platform
import subprocess
import sys


def gbench(path):
    """Google Benchmark JSON: the median of the repetitions, by benchmark name."""
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            out[b["run_name"]] = b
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


def main():
    sim_path, sound_path, window_path, out_path = sys.argv[1:5]
    sim, sound = gbench(sim_path), gbench(sound_path)
    with open(window_path) as f:
        w = json.load(f)
    rows = []  # (what, figure, target, met: True/False/None)

    def row(what, value, fmt, target, met):
        rows.append((what, fmt.format(value) if value is not None else "n/a", target,
                     None if value is None or met is None else met(value)))

    def us(name):
        b = sim.get(name)
        if not b:
            return None
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
        return b["real_time"] * scale

    row("Full repaint of the 1024 x 768 window", us("BM_PaintAll"), "{:.0f} µs", "< 1000 µs",
        lambda v: v < 1000)
    row("Repaint after one tick, running game", us("BM_RepaintAfterTick/game:1"), "{:.1f} µs",
        "< 1000 µs (a tick is 40 ms)", lambda v: v < 1000)
    row("Repaint after one tick, attract mode", us("BM_RepaintAfterTick/game:0"), "{:.1f} µs",
        "< 1000 µs", lambda v: v < 1000)
    for name, what in (("BM_SimAttractMode", "attract mode"), ("BM_SimGame", "a played game")):
        b = sim.get(name)
        row(f"vostrel-sim speed, {what} (in process)", b and b["virtual_s_per_s"], "{:.0f} x",
            "≥ 2000 x real time", lambda v: v >= 2000)
    s = w["sim"]
    row(f"vostrel-sim speed, the program through {s['virtual_s'] / 60:.0f} game minutes "
        "(start-up included)", s["speedup"], "{:.0f} x", "≥ 2000 x real time",
        lambda v: v >= 2000)
    for period in (256, 4096):
        b = sound.get(f"MixOneSecond/{period}")
        row(f"Mixing all 13 sounds at once, {period}-frame periods", b and b["core%"],
            "{:.2f} % of a core", "< 1 %", lambda v: v < 1)
    ff = w["first_frame_ms"]
    row(f"Start to first frame under Xvfb (exec to first present, median of "
        f"{len(ff['samples'])})", ff["median"], "{:.0f} ms", "< 200 ms", lambda v: v < 200)
    for mode, what in (("attract", "attract mode"), ("game", "a running game")):
        c = w[f"cpu_{mode}"]
        row(f"CPU use under Xvfb, {what} (median of {len(c['samples'])} x "
            f"{w.get('window_s', 20):g} s)", c["median"], "{:.2f} % of a core", "< 2 %",
            lambda v: v < 2)
    for mode, what in (("attract", "attract mode"), ("game", "running game")):
        t = w[f"timers_{mode}"]
        if not t:
            continue
        b = w.get(f"sleep_baseline_{mode}")
        row(f"Tick lateness, {what}, median ({t['ticks']} ticks over {t['span_s']:.0f} s)",
            t["median_ms"], "{:.2f} ms", "≤ 2 ms", lambda v: v <= 2)
        row(f"Tick lateness, {what}, 99th percentile", t["p99_ms"], "{:.2f} ms", "≤ 2 ms",
            lambda v: v <= 2)
        row(f"Tick lateness, {what}, worst", t["worst_ms"], "{:.2f} ms", "≤ 2 ms",
            lambda v: v <= 2)
        if b:
            row(f"Beside it, for comparison: a bare thread sleeping to a 50 ms beat, late "
                f"median / p99 / worst ({b['ticks']} wake-ups)",
                (b["median_ms"], b["p99_ms"], b["worst_ms"]),
                "{0[0]:.2f} / {0[1]:.2f} / {0[2]:.2f} ms", "(the machine's own)", None)
        row(f"Drift over the run, {what} (last 10 s against first 10 s; "
            f"{t['skipped_ticks']} ticks skipped)", t["drift_ms"], "{:+.3f} ms", "none",
            lambda v: abs(v) < 0.5)
    row("Peak memory, the game, attract mode (max RSS)", w["max_rss_attract_mb"], "{:.1f} MB",
        "< 64 MB", lambda v: v < 64)
    row("Peak memory, the game, running game (max RSS)", w["max_rss_game_mb"], "{:.1f} MB",
        "< 64 MB", lambda v: v < 64)
    row("Peak memory, vostrel-sim through the long script (max RSS)", s["max_rss_mb"],
        "{:.1f} MB", "< 64 MB", lambda v: v < 64)

    mark = {True: "yes", False: "**no**", None: ""}
    widths = [max(len(r[i]) for r in rows) for i in range(3)]
    lines = ["| measurement | figure | target | met |", "|---|---|---|---|"]
    lines += [f"| {a} | {b} | {c} | {mark[m]} |" for a, b, c, m in rows]
    for a, b, c, m in rows:
        print(f"{a:<{widths[0]}}  {b:>{widths[1]}}  {c:<{widths[2]}}  "
              f"{'' if m is None else 'ok' if m else 'MISSED'}")

    def threads(mode):
        t = w[f"cpu_{mode}"].get("threads_median") or {}
        return ", ".join(f"{'the loop' if n == 'main' else n} {v:.2f} %"
                         for n, v in sorted(t.items()) if v >= 0.005)

    extra = [
        f"- CPU use by thread (medians): attract {threads('attract')}; game {threads('game')}.",
        f"- X server's own CPU use over the same windows (not counted above): attract "
        f"{w['cpu_attract']['x_server_median']:.2f} %, game {w['cpu_game']['x_server_median']:.2f} %.",
        f"- CPU samples (% of a core): attract {', '.join(f'{v:.2f}' for v in w['cpu_attract']['samples'])}; "
        f"game {', '.join(f'{v:.2f}' for v in w['cpu_game']['samples'])}.",
        f"- First-frame samples (ms): {', '.join(f'{v:.0f}' for v in ff['samples'])}; of the median, "
        f"{ff['median'] - ff['since_host_median']:.0f} ms pass before the program's SDL host starts.",
    ]
    for mode in ("attract", "game"):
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
                f"{load:.1f} at the end of the run. Release build; each figure is a median of "
                "repeated runs. The real game runs under Xvfb (1024 x 768, no window manager) "
                "with SDL's dummy audio driver. The machine is shared: expect a few tenths of a "
                "per cent and a few milliseconds of noise.\n\n")
        f.write("\n".join(lines) + "\n\n")
        f.write("\n".join(extra) + "\n")
    print(f"\nwritten to {out_path}")


if __name__ == "__main__":
    main()
