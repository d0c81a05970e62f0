#!/usr/bin/env python3
"""Turns the benchmark outputs into one table: each figure beside the yardstick measured in
the same run, their ratio and the goal, every one as min / median / max.
   report.py SIM_BENCH.json SOUND_BENCH.json WINDOW.json RESULTS.md [WEB.json]
Prints the table and writes it, with the machine it ran on, to RESULTS.md; exits with 3 when
the first frame under openbox misses its goal."""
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


# The one check the benchmark makes of the real window: the first frame under openbox within
# this many times the bare SDL window's under openbox. report.py exits with 3 when it misses.
FIRST_FRAME_GOAL = 1.3
# The running game's processor time, alone and with its X server, against the fair shell's
# (the median, and every window) and the lean shell's.
CPU_FAIR_GOAL, CPU_FAIR_EVERY, CPU_LEAN_GOAL = 1.15, 1.3, 1.05
PEAK_GOAL = 1.6  # the running game's peak memory against the fair shell's
SIM_SPEED_GOAL = 30000
SIM_LINE_GOAL = 100e3  # instructions a dump line
SIM_DUMPS_GOAL = 1.10  # the long script with its dumps against the same without
SIM_LOADER_GOAL = 5e6  # instructions in the dynamic loader


def pairs(xs, ys):
    return spread([x / y for x, y in zip(xs, ys) if y]) if xs and ys else None


MANAGER_NAME = {"none": "without a window manager", "openbox": "under openbox",
                "mutter": "under mutter"}


class Rows:
    """The table's rows: (figure, value, reference, ratio, goal, met, floor), as shown."""

    def __init__(self):
        self.rows = []

    def row(self, what, value, fmt, reference="—", ratio=None, goal="", met=None, floor=""):
        self.rows.append((what, show(value, fmt), reference,
                          show(ratio, "{:.2f}x") if ratio else "—", goal, met, floor))

    def ratio_row(self, what, value, fmt, yardstick, ref, ratio, limit, also=True,
                  floor_goal=None, floor=""):
        goal = floor_goal or (f"≤ {limit:g}x" if limit is not None else "")
        met = None if limit is None else bool(ratio) and ratio[len(ratio) // 2] <= limit and also
        self.row(what, value, fmt, f"{yardstick} {show(ref, fmt)}", ratio, goal, met, floor)


def first_frame_rows(t, w):
    for m, ff in w["first_frame_ms"].items():
        ratio = pairs(ff["samples"], ff["bare_samples"])
        t.ratio_row(f"Start to first frame {MANAGER_NAME.get(m, m)} (exec to first present, "
                    f"{len(ff['samples'])} runs in turn)", spread(ff["samples"]), "{:.0f} ms",
                    f"bare SDL window {MANAGER_NAME.get(m, m)}", spread(ff["bare_samples"]),
                    ratio, FIRST_FRAME_GOAL)
    counts = w.get("first_frame_instructions") or {}
    if counts.get("game") and counts.get("bare_window"):
        g, b = counts["game"] / 1e6, counts["bare_window"] / 1e6
        t.row("Instructions from exec to the first present (callgrind, one run)", (g,),
              "{:.1f} M", reference=f"bare SDL window {b:.1f} M", ratio=(g / b,),
              goal="(steadier than the clock)")


def processor_rows(t, w):
    """The game's processor time against each shell's, alone and with its X server."""
    for run in w.get("cpu", []):
        wins = run["windows"]
        where = (f"scale {run['scale']} ({run['screen'].replace('x', ' x ')})"
                 + (f", under {run['manager']}" if run["manager"] else ""))
        what = "running game" if run["mode"] == "game" else "attract mode"
        game = [x["game"] for x in wins]
        with_x = [x["game"] + x["x_server"] for x in wins]
        floor = [x.get("floor") for x in wins]
        fw = [x.get("floor_wakes") or {} for x in wins]
        loop = statistics.median(f.get("main", 0) for f in fw) if fw else 0
        on_floor = pairs(game, floor)
        floor_note = (f"{show(on_floor, '{:.2f}x')} (waking {loop:.0f} times a second)"
                      if on_floor else "")
        span = f"{len(wins)} x {w.get('window_s', 15):g} s"
        for kind, limit in (("fair", CPU_FAIR_GOAL), ("lean", CPU_LEAN_GOAL)):
            if not all(kind in x for x in wins):
                continue
            shell = [x[kind]["cpu"] for x in wins]
            shell_x = [x[kind]["cpu"] + x[kind]["x_server"] for x in wins]
            for label, mine, theirs in (("", game, shell),
                                        (", with its X server", with_x, shell_x)):
                ratio = pairs(mine, theirs)
                goal = limit if run["mode"] == "game" else None
                every = kind == "fair" and goal is not None
                t.ratio_row(f"Processor time of the {what}, {where}{label} ({span})",
                            spread(mine), "{:.2f} %", f"{kind} shell{label}", spread(theirs),
                            ratio, goal,
                            also=not every or (bool(ratio) and ratio[2] <= CPU_FAIR_EVERY),
                            floor_goal=(f"≤ {goal:g}x" + (f", every window ≤ {CPU_FAIR_EVERY:g}x"
                                                           if every else "")) if goal else None,
                            floor=floor_note if not label else "")


def sound_rows(t, sound, sound_path):
    for period in (512, 4096):
        mix = spread([b["core%"] / 100 for b in sound.get(f"MixOneSecond/{period}", [])])
        t.row(f"Mixing all 13 sounds at once, {period}-frame periods: processor time per second "
              "of sound", mix, "{:.5f}x", reference="real time", goal="≤ 0.001x",
              met=mix and mix[1] <= 0.001)

    # audio_latency's runs, beside the mixer's figures.
    runs = []
    for path in sorted(glob.glob(os.path.join(os.path.dirname(sound_path), "latency-*.json"))):
        with open(path) as f:
            runs.append(json.load(f))
    if runs:
        whole = sum(r["game"]["heard_whole"] for r in runs)
        plays = sum(r["game"]["plays"] for r in runs)
        t.ratio_row(f"Sound from Play to the callback that carries it, 99th percentile ({plays} "
                    f"plays from rest, {whole} heard whole; {runs[0]['driver']} driver)",
                    spread([r["game"]["latency_ms"]["p99"] for r in runs]), "{:.2f} ms",
                    "bare SDL audio device",
                    spread([r["bare"]["latency_ms"]["p99"] for r in runs]),
                    spread([r["game"]["latency_ms"]["p99"] / r["bare"]["latency_ms"]["p99"]
                            for r in runs if r["bare"]["latency_ms"]["p99"] > 0]), 1,
                    also=whole == plays, floor_goal="≤ 1x, every play whole")
        idle = [r["game"]["idle_cpu_percent"] for r in runs]
        bare = [r["bare"]["idle_cpu_percent"] for r in runs]
        t.ratio_row("Sound thread while nothing plays", spread(idle), "{:.3f} %",
                    "bare SDL audio device", spread(bare), pairs(idle, bare), 0.1)


def repaint_rows(t, sim):
    def us(name):
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
        return [b["real_time"] * scale[b["time_unit"]] for b in sim.get(name, [])]

    paint, copy = us("BM_PaintAll"), us("BM_FrameMemcpy")
    t.ratio_row("Full repaint of the 1024 x 768 window", spread(paint), "{:.0f} µs",
                "memcpy of its bytes", spread(copy), pairs(paint, copy), 2)
    tick = us("BM_RepaintAfterTick/game:1")
    t.ratio_row("Repaint after one tick, running game", spread(tick), "{:.1f} µs",
                "memcpy of the whole frame", spread(copy), pairs(tick, copy), 0.1)


def tick_rows(t, w):
    for mode, what in (("game", "running game"), ("attract", "attract mode")):
        per = [x for x in w.get(f"timers_{mode}_windows") or [] if x]
        sleepers = w.get(f"sleep_baseline_{mode}") or []
        if not per:
            continue
        ticks = sum(x["ticks"] for x in per)
        for key, label in (("median_ms", "median"), ("p99_ms", "99th percentile")):
            mine = [x[key] for x in per]
            bare = [b[key] for b in sleepers]
            t.ratio_row(f"Tick lateness, {what}, {label} ({ticks} ticks in {len(per)} windows, "
                        "scale 1, no window manager)", spread(mine), "{:.2f} ms",
                        "bare sleeper", spread(bare), pairs(mine, bare), 1)
        timers = w[f"timers_{mode}"]
        bare = statistics.median(b["median_ms"] for b in sleepers) if sleepers else None
        t.ratio_row(f"Drift over the run, {what} (last 10 s against first 10 s; "
                    f"{timers['skipped_ticks']} ticks skipped)", (timers["drift_ms"],),
                    "{:+.3f} ms", "bare sleeper's median lateness", (bare,) if bare else None,
                    (abs(timers["drift_ms"]) / bare,) if bare else None, 1)


def game_run(w, scale):
    """The measured run of the game at SCALE without a window manager, if there is one."""
    runs = {(r["mode"], r["scale"], r["manager"]): r for r in w.get("cpu", [])}
    return runs.get(("game", scale, None))


def memory_rows(t, w):
    none = w["first_frame_ms"].get("none", {})
    if none.get("peak_rss_mb") and none.get("bare_peak_rss_mb"):
        t.ratio_row("Peak memory of the game's first frame (VmHWM)",
                    spread(none["peak_rss_mb"]), "{:.1f} MB", "bare SDL window",
                    spread(none["bare_peak_rss_mb"]),
                    pairs(none["peak_rss_mb"], none["bare_peak_rss_mb"]), 2)
    base = game_run(w, 1)
    for r in w.get("cpu", []):
        fair = (r.get("shell_peak_rss_mb") or {}).get("fair")
        if r["mode"] == "game" and not r["manager"] and fair:
            t.ratio_row(f"Peak memory of the running game, scale {r['scale']} "
                        f"({r['screen'].replace('x', ' x ')}, VmHWM)", (r["peak_rss_mb"],),
                        "{:.1f} MB", "fair shell", (fair,), (r["peak_rss_mb"] / fair,),
                        PEAK_GOAL)
    r = game_run(w, 3)
    if base and r:
        t.ratio_row("Peak memory of the running game, scale 3 against scale 1",
                    (r["peak_rss_mb"],), "{:.1f} MB", "scale 1", (base["peak_rss_mb"],),
                    (r["peak_rss_mb"] / base["peak_rss_mb"],), None)


def sim_rows(t, w):
    s = w["sim"]
    speed = spread(s["speedups"])
    t.row(f"`vostrel-sim` through {s['virtual_s'] / 60:.0f} played game minutes, start-up "
          "included", speed, "{:,.0f}x", reference="real time", goal=f"≥ {SIM_SPEED_GOAL:,}x",
          met=speed and speed[1] >= SIM_SPEED_GOAL)
    if s.get("instructions"):
        n, bare = s["instructions"], s.get("instructions_no_dump")
        if bare:
            t.ratio_row(f"`vostrel-sim` instructions through the same game minutes with its "
                        f"{s['dumps']} dumps (callgrind, one run)", (n / 1e6,), "{:.1f} M",
                        "the same without dumps", (bare / 1e6,), (n / bare,), SIM_DUMPS_GOAL)
            per = (n - bare) / s["dumps"]
            t.row("`vostrel-sim` instructions a dump line (the difference over the dumps)",
                  (per / 1e3,), "{:.0f} k", goal=f"≤ {SIM_LINE_GOAL / 1e3:.0f} k",
                  met=per <= SIM_LINE_GOAL)
        else:
            t.row("`vostrel-sim` instructions through the same game minutes (callgrind, one "
                  "run)", (n / 1e6,), "{:.1f} M", goal="(steadier than the clock)")
    if s.get("loader_instructions"):
        n = s["loader_instructions"]
        t.row(f"`vostrel-sim` instructions in the dynamic loader ({s.get('libraries', '?')} "
              "libraries)", (n / 1e6,), "{:.1f} M", goal=f"≤ {SIM_LOADER_GOAL / 1e6:g} M",
              met=n <= SIM_LOADER_GOAL)
    rss = w["sim_no_dump_rss_mb"]
    t.ratio_row("`vostrel-sim` peak memory with no dump, 10 virtual hours", (rss["10"],),
                "{:.1f} MB", "1 virtual hour", (rss["1"],), (rss["10"] / rss["1"],), 1.01)
    base = game_run(w, 1)
    if base:
        t.ratio_row("`vostrel-sim` peak memory through the long script", (s["max_rss_mb"],),
                    "{:.1f} MB", "the running game", (base["peak_rss_mb"],),
                    (s["max_rss_mb"] / base["peak_rss_mb"],), 1)


def web_rows(t, web_path):
    """The browser build's rows, from bench/web/run.sh --json when it gives them: first frame
    and processor time of the page, each against a bare page measured in turn with it."""
    web = None
    if web_path and os.path.exists(web_path):
        with open(web_path) as f:
            web = json.load(f)
    fig = (web or {}).get("first_frame_ms") or {}
    visits = (web or {}).get("repeat_visit_ms") or {}
    cpu = (web or {}).get("cpu_percent") or {}
    figures = (
        ("Start of loading to the page's first frame in headless Chromium, cold", fig.get("page"),
         "{:.0f} ms", "fair bare page (the game's code compiled and instantiated, its faces)",
         fig.get("fair"), 1.3),
        ("The same against the bare page (one frame, nothing loaded)", fig.get("page"),
         "{:.0f} ms", "bare page", fig.get("bare"), None),
        ("The page's first frame on a repeat visit through the service worker",
         visits.get("repeat"), "{:.0f} ms", "cold, in turns", visits.get("cold"), 0.9),
        ("Processor time of the running game's page, every Chromium process", cpu.get("page"),
         "{:.1f} %", "bare page", cpu.get("bare"), 2),
    )
    for what, mine, fmt, yardstick, theirs, limit in figures:
        if mine and theirs:
            t.ratio_row(what, spread(mine), fmt, yardstick, spread(theirs), pairs(mine, theirs),
                        limit)
        else:
            t.row(what, None, fmt, reference=yardstick,
                  goal=f"≤ {limit:g}x" if limit else "", met=None)
            t.rows[-1] = t.rows[-1][:1] + ("awaits the browser bench",) + t.rows[-1][2:]


def table(rows):
    """The rows as the Markdown table, and printed one figure to a paragraph."""
    mark = {True: "yes", False: "**no**", None: ""}
    lines = ["| figure (min / median / max) | measured | yardstick, same run | ratio | goal | met "
             "| against the wake-up floor (information) |",
             "|---|---|---|---|---|---|---|"]
    lines += [f"| {a} | {b} | {c} | {d} | {e} | {mark[m]} | {fl} |"
              for a, b, c, d, e, m, fl in rows]
    for a, b, c, d, e, m, fl in rows:
        print(f"{a}\n    {b}   ref {c}   ratio {d}   goal {e}   "
              f"{'' if m is None else 'ok' if m else 'MISSED'}" + (f"   floor {fl}" if fl else ""))
    return lines


def threads(run):
    """One measured run's processor time and wake-ups by thread, with its shells'."""
    wins = run["windows"]
    names = sorted({n for x in wins for n in x["threads"]})
    per = []
    for n in names:
        cpu = statistics.median(x["threads"].get(n, 0) for x in wins)
        wk = statistics.median(x["wakes"].get(n, 0) for x in wins)
        fl = [x.get("floor_threads", {}).get(n) for x in wins]
        fl = [v for v in fl if v is not None]
        per.append(f"{'the loop' if n == 'main' else n} {cpu:.2f} % ({wk:.0f} wake-ups/s"
                   + (f"; the floor's {statistics.median(fl):.2f} %" if fl else "") + ")")
    xs = statistics.median(x["x_server"] for x in wins)
    fps = f"; {run['frames_per_s']:.0f} frames a second" if run.get("frames_per_s") else ""
    shells = ""
    for kind in ("fair", "lean"):
        if all(kind in x for x in wins):
            loop = statistics.median(x[kind]["wakes"].get("main", 0) for x in wins)
            sx = statistics.median(x[kind]["x_server"] for x in wins)
            shells += (f"; the {kind} shell's loop {loop:.0f} wake-ups/s, its X server "
                       f"{sx:.2f} %")
    lead = run.get("lead")
    if lead:
        shells += (f" (set from the game alone: loop {lead['loop_wakes_per_s']:.0f} "
                   f"wake-ups/s, ticks due at {lead['due_times_per_s']:.0f} distinct times "
                   f"a second, {lead['frames_per_s']:.0f} presents a second of "
                   f"{lead['rects_per_frame']:.1f} rectangles of "
                   f"{lead['pixels_per_rect']:.0f} pixels)")
    return f"{', '.join(per)}{fps}; the X server {xs:.2f} %{shells}"


def details(w):
    """The list under the table: threads, every first frame, ticks by timer."""
    extra = []
    for run in w.get("cpu", []):
        extra.append(f"- By thread, medians, {run['mode']} at scale {run['scale']}"
                     f"{', under ' + run['manager'] if run['manager'] else ''}: {threads(run)}.")
    for m, ff in w["first_frame_ms"].items():
        extra.append(f"- First frames {MANAGER_NAME.get(m, m)} (ms), game: "
                     f"{', '.join(f'{v:.0f}' for v in ff['samples'])}; bare window: "
                     f"{', '.join(f'{v:.0f}' for v in ff['bare_samples'])}; of the game's median, "
                     f"{statistics.median(ff['samples']) - ff['since_host_median']:.0f} ms pass "
                     "before its SDL host starts.")
    for mode in ("game", "attract"):
        t = w.get(f"timers_{mode}")
        if t:
            per = "; ".join(f"{n} {v['ticks']} ticks, median {v['median_ms']:.2f}, worst "
                            f"{v['worst_ms']:.2f}" for n, v in t["per_timer"].items())
            extra.append(f"- Ticks by timer, {mode} (ms late): {per}.")
    return extra


def write_results(out_path, lines, extra):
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
                "pair. The real game runs under Xvfb with SDL's dummy audio driver, without a "
                "window manager unless a row names one. The machine is shared: a wide min-max "
                "says it was busy.\n\n")
        f.write("\n".join(lines) + "\n\n")
        f.write("\n".join(extra) + "\n")
    print(f"\nwritten to {out_path}")


def first_frame_check(w):
    """False when the first frame under openbox misses its goal."""
    ff = w["first_frame_ms"].get("openbox")
    if not ff:
        return True
    ratio = pairs(ff["samples"], ff["bare_samples"])
    ok = bool(ratio) and ratio[1] <= FIRST_FRAME_GOAL
    print(f"check: the first frame under openbox within {FIRST_FRAME_GOAL}x the bare SDL "
          f"window's under openbox: {'passed' if ok else 'FAILED'}"
          + (f" ({ratio[1]:.2f}x)" if ratio else ""))
    return ok


def main():
    sim_path, sound_path, window_path, out_path = sys.argv[1:5]
    web_path = sys.argv[5] if len(sys.argv) > 5 else None
    sim, sound = gbench(sim_path), gbench(sound_path)
    with open(window_path) as f:
        w = json.load(f)
    t = Rows()
    first_frame_rows(t, w)
    processor_rows(t, w)
    sound_rows(t, sound, sound_path)
    repaint_rows(t, sim)
    tick_rows(t, w)
    memory_rows(t, w)
    sim_rows(t, w)
    web_rows(t, web_path)
    write_results(out_path, table(t.rows), details(w))
    if not first_frame_check(w):
        sys.exit(3)


if __name__ == "__main__":
    main()
