#!/usr/bin/env python3
"""The real game in a private X server (Xvfb, no window manager, dummy audio driver), measured
from outside and through its opt-in traces:

  first-frame  time from just before the exec to the first frame shown
               (VOSTREL_TRACE_FIRST_FRAME); with --first-frame-instructions also the
               instructions run to the first present (callgrind), the game's and the bare
               window's
  cpu          processor time of the game process (all threads, /proc/PID/stat utime+stime)
               over windows of WINDOW seconds, in attract mode and in a game started with a
               click on "New Game" and kept going with keys and clicks; the X server's own
               processor time over the same windows, for comparison
  timers       how late each tick of the real loop fires against its due time, and whether
               that lateness grows over the run (VOSTREL_TRACE_TIMERS); beside it, how late
               a bare sleeping thread wakes on the same machine at the same time
  memory       maximum resident set size (/usr/bin/time -v) of those runs, and of vostrel-sim
               through a long script, and through one and ten virtual hours with no dump
  sim          vostrel-sim's speed through the long script in multiples of real time; with
               --sim-instructions also its instructions, exec to exit (callgrind)
  yardsticks   a bare SDL window in turn with each first frame, a bare SDL audio device beside
               each mode, a bare sleeping thread beside each CPU window

  measure.py --game build-bench/vostrel --sim build-bench/vostrel-sim --out FILE.json
             [--baseline build-bench/bench/window/sleep_baseline] [--bare-window PROGRAM]
             [--bare-audio PROGRAM] [--first-frames N] [--windows N] [--window SECONDS]
             [--sim-minutes M] [--sim-runs N] [--keep DIR] [--first-frame-instructions]
             [--sim-instructions] [--sim-only | --first-frame-only]

Prints progress on stderr and writes every figure (all samples, and their medians) as JSON."""
import argparse
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

CLK_TCK = os.sysconf("SC_CLK_TCK")
# A 1024x768 screen: the game screen's top-left corner is at (112, 125).
NEW_GAME = (391, 659)
WATER = (112 + 400, 125 + 350)
SKY = (112 + 400, 125 + 120)


def log(*args):
    print(*args, file=sys.stderr, flush=True)


class XServer:
    def __init__(self, work):
        self.work = work

    def __enter__(self):
        # The server picks a free display itself: two runs started at once never share one.
        self.log = open(os.path.join(self.work, "xvfb.log"), "w")
        rfd, wfd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
            stdout=self.log, stderr=subprocess.STDOUT, pass_fds=(wfd,))
        os.close(wfd)
        with os.fdopen(rfd) as f:
            number = f.readline().strip()
        if not number:
            self.proc.wait()
            raise SystemExit("Xvfb did not start")
        self.display = f":{number}"
        self.env = dict(os.environ, DISPLAY=self.display, SDL_AUDIODRIVER="dummy")
        for _ in range(100):
            if subprocess.run(["xdpyinfo"], env=self.env, capture_output=True).returncode == 0:
                return self
            time.sleep(0.05)
        raise SystemExit("Xvfb did not start")

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait()
        self.log.close()


def cpu_seconds(pid):
    """utime + stime of every thread of the process, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def thread_cpu_seconds(pid, wakes=None):
    """utime + stime by thread: the loop's thread under "main", the others by name. With a
    dict for wakes, also each thread's context switches (how often it slept and woke)."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                text = f.read()
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                status = f.read()
        except FileNotFoundError:
            continue
        name = "main" if tid == str(pid) else text[text.index("(") + 1:text.rindex(")")]
        fields = text.rsplit(")", 1)[1].split()
        out[name] = out.get(name, 0) + (int(fields[11]) + int(fields[12])) / CLK_TCK
        if wakes is not None:
            switches = sum(int(n) for n in re.findall(r"ctxt_switches:\s+(\d+)", status))
            wakes[name] = wakes.get(name, 0) + switches
    return out


class Game:
    """One run of the game in its own directory (the high-score file lands there)."""

    def __init__(self, x, binary, work, name, extra_env=None, timed=False):
        self.x, self.dir = x, os.path.join(work, name)
        os.makedirs(self.dir, exist_ok=True)
        self.err_path = os.path.join(self.dir, "stderr")
        self.time_path = os.path.join(self.dir, "time")
        env = dict(x.env, **(extra_env or {}))
        cmd = [os.path.realpath(binary)]
        if timed:
            cmd = ["/usr/bin/time", "-v", "-o", self.time_path] + cmd
        self.err = open(self.err_path, "w")
        self.t0 = time.time()
        self.proc = subprocess.Popen(cmd, cwd=self.dir, env=env, stdout=subprocess.DEVNULL,
                                     stderr=self.err)
        self.pid = self.proc.pid
        if timed:  # the game is time's only child
            for _ in range(200):
                try:
                    with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/children") as f:
                        kids = f.read().split()
                except FileNotFoundError:
                    kids = []
                if kids:
                    self.pid = int(kids[0])
                    break
                time.sleep(0.01)
            else:
                raise SystemExit("the game did not start under /usr/bin/time")

    def first_frame(self, timeout=10.0):
        """Seconds from just before the exec to the first frame, and from the host's start,
        from the game's own line. Also learns how the host's clock maps to the wall clock."""
        end = time.time() + timeout
        while time.time() < end:
            with open(self.err_path) as f:
                m = re.search(r"first frame ([\d.]+) ms after the host started, at ([\d.]+)",
                              f.read())
            if m:
                since_host, wall = float(m.group(1)) / 1000, float(m.group(2))
                self.host_epoch = wall - since_host  # wall-clock time of the host's 0
                return wall - self.t0, since_host
            if self.proc.poll() is not None:
                break
            time.sleep(0.005)
        raise SystemExit(f"no first frame reported; stderr: {open(self.err_path).read()}")

    def window(self):
        for _ in range(100):
            r = subprocess.run(["xdotool", "search", "--name", "^Vostrel"], env=self.x.env,
                               capture_output=True, text=True)
            if r.stdout.split():
                return r.stdout.split()[0]
            time.sleep(0.05)
        raise SystemExit("no game window")

    def stop(self):
        # SDL turns SIGTERM into a quit request: the loop ends and the traces are written.
        os.kill(self.pid, signal.SIGTERM)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.err.close()

    def max_rss_mb(self):
        with open(self.time_path) as f:
            m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
        return int(m.group(1)) / 1024


def first_frame_instructions(x, binary, work, name, present, timeout=300.0):
    """Instructions the program runs from its first to its first present, counted by callgrind
    (which dumps its count when the function `present` first returns): steadier than the wall
    clock on a shared machine. None without valgrind."""
    out = os.path.join(work, f"{name}.callgrind")
    try:
        proc = subprocess.Popen(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}.%p",
             f"--dump-after={present}", os.path.realpath(binary)],
            cwd=work, env=dict(x.env, VOSTREL_TRACE_FIRST_FRAME="1"),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except FileNotFoundError:
        return None
    first = f"{out}.{proc.pid}.1"
    end = time.time() + timeout
    try:
        while time.time() < end and proc.poll() is None:
            if os.path.exists(first):
                time.sleep(0.5)  # the dump is written by then
                with open(first) as f:
                    for line in f:
                        if line.startswith("summary:") or line.startswith("totals:"):
                            return int(line.split()[1])
            time.sleep(0.1)
        raise SystemExit(f"no first present under callgrind for {binary}")
    finally:
        proc.terminate()
        proc.wait()


def settle():
    """A pause after a program has ended: the X server and the kernel are still giving back what
    it held (its window, its shared-memory frame) for a while after it exits, and a program
    started meanwhile took up to 20 ms longer to its first frame, so that whichever ran after
    the bare window was the slower."""
    time.sleep(0.5)


def xdo(x, *args):
    subprocess.run(["xdotool", *map(str, args)], env=x.env, check=True)


class Player:
    """Keeps a game going: steers to and fro, drops charges by key and by click, fires at
    the sky, and starts a new game when the last one is over (the button bar is back)."""

    def __init__(self, x, wid):
        self.x, self.wid, self.n = x, wid, 0

    def step(self):
        self.n += 1
        k = self.n % 8
        if k in (0, 4):
            xdo(self.x, "key", "--window", self.wid, "Left" if k == 0 else "Right")
        elif k in (1, 5):
            xdo(self.x, "key", "--window", self.wid, "space")
        elif k == 2:
            xdo(self.x, "mousemove", *WATER, "click", "1")
        elif k == 6:
            xdo(self.x, "mousemove", *SKY, "click", "1")
        elif k == 7:
            # A click where "New Game" sits: after a game over it starts the next game; during
            # a game the button bar is hidden and the click drops a charge into the water.
            xdo(self.x, "mousemove", *NEW_GAME, "click", "1")


def sample_cpu(game, x, windows, seconds, player=None):
    """CPU use of the game (all threads) over each window, in % of a core; with the X server's
    and each of the game's threads' over the same windows."""
    samples, server, threads, wakes = [], [], {}, {}
    for _ in range(windows):
        c0, s0, t0 = cpu_seconds(game.pid), cpu_seconds(x.proc.pid), time.monotonic()
        w0, w1 = {}, {}
        th0 = thread_cpu_seconds(game.pid, w0)
        while time.monotonic() - t0 < seconds:
            if player:
                player.step()
            time.sleep(0.25 if player else 0.5)
        c1, s1, t1 = cpu_seconds(game.pid), cpu_seconds(x.proc.pid), time.monotonic()
        th1 = thread_cpu_seconds(game.pid, w1)
        for name, v in w1.items():
            wakes.setdefault(name, []).append((v - w0.get(name, 0)) / (t1 - t0))
        samples.append(100 * (c1 - c0) / (t1 - t0))
        server.append(100 * (s1 - s0) / (t1 - t0))
        for name, v in th1.items():
            threads.setdefault(name, []).append(100 * (v - th0.get(name, 0)) / (t1 - t0))
        per = ", ".join(f"{n} {v[-1]:.2f}% {wakes[n][-1]:.0f} wake-ups/s"
                        for n, v in sorted(threads.items()))
        log(f"    cpu {samples[-1]:.2f}% of a core ({per}; X server {server[-1]:.2f}%)")
    return samples, server, {n: med(v) for n, v in threads.items()}, {
        n: med(v) for n, v in wakes.items()}


def timer_figures(path, span_us):
    """Lateness of every tick due within span_us (the host's microseconds), in ms, and its
    drift: the median lateness of the last ten seconds against the first ten, and the ticks
    left out because one fired a whole period late."""
    rows, skipped = [], 0
    with open(path) as f:
        next(f)
        for line in f:
            name, interval, due, fired, skip = line.split()
            if span_us[0] <= int(due) <= span_us[1]:
                rows.append((name, int(interval), int(due), int(fired)))
                skipped += int(skip)
    if not rows:
        return None
    late = [(fired - due) / 1000 for _, _, due, fired in rows]
    t_first, t_last = rows[0][2], rows[-1][2]
    head = [(f - d) / 1000 for _, _, d, f in rows if d - t_first < 10_000_000]
    tail = [(f - d) / 1000 for _, _, d, f in rows if t_last - d < 10_000_000]
    per_timer = {}
    for name in sorted({r[0] for r in rows}):
        mine = [(f - d) / 1000 for n, _, d, f in rows if n == name]
        per_timer[name] = {"ticks": len(mine), "median_ms": statistics.median(mine),
                           "worst_ms": max(mine)}
    return {
        "ticks": len(rows),
        "span_s": (t_last - t_first) / 1e6,
        "median_ms": statistics.median(late),
        "p99_ms": sorted(late)[int(0.99 * (len(late) - 1))],
        "worst_ms": max(late),
        "first10s_median_ms": statistics.median(head),
        "last10s_median_ms": statistics.median(tail),
        "drift_ms": statistics.median(tail) - statistics.median(head),
        "skipped_ticks": skipped,
        "per_timer": per_timer,
    }


def long_sim_script(minutes, dumps=True):
    """Games of play (steering, drops, shots, new games) for the given virtual minutes, with a
    dump every ten seconds (unless dumps is false) and a few screenshots."""
    lines, ms, n = ["menu New1"], 0, 0
    while ms < minutes * 60_000:
        n += 1
        lines += [f"keyup {37 if n % 2 else 39}", "wait 400", "keyup 32", "wait 600",
                  f"click {100 + (11 * n) % 600} 350", "wait 500", "click 400 120", "wait 500"]
        ms += 2000
        if n % 5 == 0 and dumps:
            lines.append("dump")
        if n % 30 == 0:
            lines += ["menu New1", f"shot shot{n % 4}.bmp"]
    return "\n".join(lines) + "\n", ms


def measure_sim(sim, work, minutes, dumps=True):
    d = os.path.join(work, "sim")
    os.makedirs(d, exist_ok=True)
    script, ms = long_sim_script(minutes, dumps)
    with open(os.path.join(d, "script"), "w") as f:
        f.write(script)
    t0 = time.monotonic()
    subprocess.run(["/usr/bin/time", "-v", "-o", "time", os.path.realpath(sim), "script"],
                   cwd=d, stdout=subprocess.DEVNULL, check=True)
    wall = time.monotonic() - t0
    with open(os.path.join(d, "time")) as f:
        rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read()).group(1))
    return {"virtual_s": ms / 1000, "wall_s": wall, "speedup": ms / 1000 / wall,
            "max_rss_mb": rss / 1024}


def sim_instructions(sim, work, minutes):
    """Instructions vostrel-sim runs through the long script, exec to exit, counted by callgrind:
    steadier than the wall clock on a shared machine. None without valgrind."""
    d = os.path.join(work, "sim")
    os.makedirs(d, exist_ok=True)
    script, _ = long_sim_script(minutes)
    with open(os.path.join(d, "script"), "w") as f:
        f.write(script)
    out = os.path.join(d, "sim.callgrind")
    try:
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                        os.path.realpath(sim), "script"], cwd=d, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
    except FileNotFoundError:
        return None
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    return None


def med(xs):
    return statistics.median(xs) if xs else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--baseline", help="the sleep_baseline program, run beside each window")
    ap.add_argument("--bare-window", help="the bare_window program, in turn with each first frame")
    ap.add_argument("--bare-audio", help="the bare_audio program, run beside each mode")
    ap.add_argument("--sim-runs", type=int, default=5)
    ap.add_argument("--out", required=True)
    ap.add_argument("--first-frames", type=int, default=9)
    ap.add_argument("--windows", type=int, default=3, help="CPU windows per mode")
    ap.add_argument("--window", type=float, default=20.0, help="seconds per CPU window")
    ap.add_argument("--sim-minutes", type=int, default=30)
    ap.add_argument("--keep", metavar="DIR", help="keep the runs' files (traces, logs) in DIR")
    ap.add_argument("--sim-only", action="store_true",
                    help="only the vostrel-sim figures (no X server; --game is not run)")
    ap.add_argument("--first-frame-instructions", action="store_true",
                    help="also count the instructions to the first present under callgrind")
    ap.add_argument("--sim-instructions", action="store_true",
                    help="also count vostrel-sim's instructions through the long script (callgrind)")
    ap.add_argument("--first-frame-only", action="store_true",
                    help="only the first frames (with the bare window in turn, if given)")
    a = ap.parse_args()
    out = {"window_s": a.window}
    with tempfile.TemporaryDirectory(prefix="vostrel-bench-") as tmp:
        work = os.path.realpath(a.keep) if a.keep else tmp
        os.makedirs(work, exist_ok=True)
        (run_sim if a.sim_only else run)(a, work, out)
    with open(a.out, "w") as f:
        json.dump(out, f, indent=1)


def run(a, work, out):
    with XServer(work) as x:
        log(f"X server {x.display}")
        ff, ff_host, bare = [], [], []
        for i in range(a.first_frames):
            g = Game(x, a.game, work, f"first{i}", {"VOSTREL_TRACE_FIRST_FRAME": "1"})
            total, since_host = g.first_frame()
            g.stop()
            settle()
            ff.append(1000 * total)
            ff_host.append(1000 * since_host)
            if a.bare_window:
                # In turn with the game: a bare SDL window of the same size on the same server.
                b = Game(x, a.bare_window, work, f"bare{i}")
                bare.append(1000 * b.first_frame()[0])
                b.stop()
                settle()
            log(f"  first frame {ff[-1]:.1f} ms after exec ({ff_host[-1]:.1f} ms after the host)"
                + (f"; bare SDL window {bare[-1]:.1f} ms" if bare else ""))
        out["first_frame_ms"] = {"samples": ff, "median": med(ff), "since_host_median": med(ff_host),
                                 "bare_window_samples": bare}
        if a.first_frame_instructions:
            # The game's host shows its frames itself; the bare window through SDL.
            counts = {"game": first_frame_instructions(x, a.game, work, "game",
                                                       "host::SdlHost::Present*")}
            if a.bare_window:
                counts["bare_window"] = first_frame_instructions(x, a.bare_window, work, "bare",
                                                                 "SDL_UpdateWindowSurface")
            out["first_frame_instructions"] = counts
            log("  instructions to the first present: " +
                ", ".join(f"{k} {v / 1e6:.1f} M" for k, v in counts.items() if v))
        if a.first_frame_only:
            log(f"  median {med(ff):.1f} ms" + (f", bare window {med(bare):.1f} ms, "
                                                 f"{med(ff) / med(bare):.2f}x" if bare else ""))
            return

        for mode in ("attract", "game"):
            log(f"  {mode} mode: {a.windows} x {a.window:g} s")
            trace = os.path.join(work, f"timers-{mode}")
            g = Game(x, a.game, work, mode,
                     {"VOSTREL_TRACE_TIMERS": trace, "VOSTREL_TRACE_FIRST_FRAME": "1"}, timed=True)
            g.first_frame()
            wid = g.window()
            player = None
            if mode == "game":
                time.sleep(0.5)
                xdo(x, "mousemove", *NEW_GAME, "click", "1")
                player = Player(x, wid)
            time.sleep(1.0)  # past start-up
            # Beside the game, under the same load: a bare SDL audio device for its sound
            # thread, and in each window a bare sleeper for its ticks.
            audio = (subprocess.Popen([os.path.realpath(a.bare_audio)], env=x.env)
                     if a.bare_audio else None)
            began = time.time()
            cpu, server, threads, wakes, spans, sleepers, audio_cpu = [], [], {}, {}, [], [], []
            for _ in range(a.windows):
                sleeper = (subprocess.Popen([os.path.realpath(a.baseline), str(a.window)],
                                            stdout=subprocess.PIPE, text=True)
                           if a.baseline else None)
                w0 = time.time()
                a0 = cpu_seconds(audio.pid) if audio else 0
                c, sv, th, wk = sample_cpu(g, x, 1, a.window, player)
                for n, v in wk.items():
                    wakes.setdefault(n, []).append(v)
                if audio:
                    audio_cpu.append(100 * (cpu_seconds(audio.pid) - a0) / (time.time() - w0))
                cpu += c
                server += sv
                for n, v in th.items():
                    threads.setdefault(n, []).append(v)
                # Ticks are judged over the measured windows only: the screenshot below makes
                # the X server, and so the game's next frame, wait.
                spans.append(tuple(int(1e6 * (t - g.host_epoch)) for t in (w0, time.time())))
                if sleeper:
                    sleepers.append(json.loads(sleeper.communicate()[0]))
                    b = sleepers[-1]
                    log(f"    bare sleeper beside it: late median {b['median_ms']:.2f} ms, "
                        f"p99 {b['p99_ms']:.2f} ms, worst {b['worst_ms']:.2f} ms")
                if audio:
                    log(f"    bare SDL audio device beside it: {audio_cpu[-1]:.2f}% of a core")
            if audio:
                audio.terminate()
                audio.wait()
            threads = {n: med(v) for n, v in threads.items()}
            wakes = {n: med(v) for n, v in wakes.items()}
            span_us = (spans[0][0], spans[-1][1])
            out[f"sleep_baseline_{mode}"] = sleepers
            out[f"bare_audio_cpu_{mode}"] = audio_cpu
            subprocess.run(["import", "-window", "root", os.path.join(work, f"{mode}-end.png")],
                           env=x.env, check=True)
            g.stop()
            with open(g.err_path) as f:
                shown = re.search(r"(\d+) frames shown in ([\d.]+) s", f.read())
            out[f"cpu_{mode}"] = {"samples": cpu, "median": med(cpu),
                                  "x_server_median": med(server), "threads_median": threads,
                                  "wakeups_per_s_median": wakes,
                                  "frames_per_s": (int(shown.group(1)) / float(shown.group(2))
                                                   if shown else None)}
            out[f"timers_{mode}"] = timer_figures(trace, span_us)
            out[f"timers_{mode}_windows"] = [timer_figures(trace, sp) for sp in spans]
            out[f"max_rss_{mode}_mb"] = g.max_rss_mb()
            t = out[f"timers_{mode}"]
            log(f"    timers: {t['ticks']} ticks over {t['span_s']:.0f} s, late median "
                f"{t['median_ms']:.2f} ms, worst {t['worst_ms']:.2f} ms, drift {t['drift_ms']:.3f} ms")
            log(f"    max RSS {out[f'max_rss_{mode}_mb']:.1f} MB")

        run_sim(a, work, out)


def run_sim(a, work, out):
    log(f"  vostrel-sim: {a.sim_minutes} virtual minutes, {a.sim_runs} runs")
    runs = [measure_sim(a.sim, work, a.sim_minutes) for _ in range(a.sim_runs)]
    out["sim"] = dict(runs[len(runs) // 2], speedups=[r["speedup"] for r in runs])
    log(f"    {', '.join(f'{r:.0f}' for r in out['sim']['speedups'])}x real time, "
        f"max RSS {out['sim']['max_rss_mb']:.1f} MB")
    # Memory with no dump at all: an hour against ten.
    hours = {h: measure_sim(a.sim, work, 60 * h, dumps=False)["max_rss_mb"] for h in (1, 10)}
    out["sim_no_dump_rss_mb"] = hours
    log(f"    no dump: max RSS {hours[1]:.1f} MB after 1 virtual hour, {hours[10]:.1f} MB after 10")
    if a.sim_instructions:
        n = sim_instructions(a.sim, work, a.sim_minutes)
        if n:
            out["sim"]["instructions"] = n
            log(f"    {n / 1e6:.1f} M instructions (callgrind)")


if __name__ == "__main__":
    main()
