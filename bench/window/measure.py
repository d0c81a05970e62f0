#!/usr/bin/env python3
"""The real game in a private X server (Xvfb, dummy audio driver), with no window manager, under
openbox and under mutter, measured from outside and through its opt-in traces, each figure
beside a yardstick in the same run:

  first-frame  time from just before the exec to the first frame shown
               (VOSTREL_TRACE_FIRST_FRAME), in turn with a bare SDL window of the same size on
               the same server, without a window manager and under each one; with
               --first-frame-instructions also the instructions run to the first present
               (callgrind), the game's and the bare window's
  cpu          processor time of the game process by thread (/proc/PID/task/*/schedstat, the
               scheduler's nanoseconds) over windows of WINDOW seconds, in a game started with a
               click on "New Game" and kept going with keys and clicks, at scales 1, 2 and 3
               (1024 x 768, 2560 x 1440, 3840 x 2160) and under each manager, and in attract
               mode; beside it the floor (wake_floor): a bare program whose main thread wakes as
               often as the game's loop did just before, with a bare SDL audio device of the
               game's format and period on its own thread
  timers       how late each tick of the real loop fires against its due time, and whether
               that lateness grows over the run (VOSTREL_TRACE_TIMERS); beside it, how late
               a bare sleeping thread wakes on the same machine at the same time
  memory       peak resident set (VmHWM) of the game and of the bare window, and of
               vostrel-sim through a long script, and through one and ten virtual hours with no
               dump
  sim          vostrel-sim's speed through the long script in multiples of real time; with
               --sim-instructions also its instructions, exec to exit (callgrind)

  measure.py --game build-bench/vostrel --sim build-bench/vostrel-sim --out FILE.json
             [--baseline build-bench/bench/window/sleep_baseline] [--bare-window PROGRAM]
             [--floor build-bench/bench/window/wake_floor] [--wm NAME ...]
             [--first-frames N] [--windows N] [--window SECONDS] [--sim-minutes M]
             [--sim-runs N] [--keep DIR] [--first-frame-instructions] [--sim-instructions]
             [--sim-only | --first-frame-only | --cpu-only [--runs MODE:SCREEN:MANAGER,...]]

Prints progress on stderr and writes every figure (all samples, and their medians) as JSON.
With --first-frame-only it exits with status 1 when the game's median first frame under a
window manager is more than 1.3 times the bare window's under the same manager."""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def log(*args):
    print(*args, file=sys.stderr, flush=True)


# The window managers the window figures are also taken under: how to start each, and the name
# it gives itself on the root window once it manages the screen.
MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], "Openbox"),
    "mutter": (["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"],
               "Mutter"),
}


def available_managers():
    return [m for m, (cmd, _) in MANAGERS.items()
            if all(shutil.which(c) for c in cmd if not c.startswith("-"))]


class ManagerFailed(Exception):
    pass


class XServer:
    def __init__(self, work, screen="1024x768", manager=None):
        self.work, self.screen, self.manager = work, screen, manager
        self.wm = None

    def __enter__(self):
        # On a machine shared with other servers a manager now and then cannot open a display
        # that has just come up: a new server, and the manager again, up to three times.
        for attempt in range(3):
            try:
                return self.start()
            except ManagerFailed as e:
                self.__exit__(None, None, None)
                if attempt == 2:
                    raise SystemExit(str(e))
                log(f"  {e}; trying a new server")

    def start(self):
        # The server picks a free display itself: two runs started at once never share one.
        self.wm = None
        self.log = open(os.path.join(self.work, "xvfb.log"), "a")
        rfd, wfd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{self.screen}x24", "-nolisten",
             "tcp"], stdout=self.log, stderr=subprocess.STDOUT, pass_fds=(wfd,))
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
                break
            time.sleep(0.05)
        else:
            raise SystemExit("Xvfb did not start")
        if self.manager:
            cmd, name = MANAGERS[self.manager]
            # Its own process group: the manager and what it started end together.
            self.wm = subprocess.Popen(cmd, env=self.env, stdout=self.log,
                                       stderr=subprocess.STDOUT, start_new_session=True)
            # A busy machine can keep a manager from its screen for seconds; one that ended
            # says why in the log.
            deadline = time.monotonic() + 30
            while True:
                r = subprocess.run(["wmctrl", "-m"], env=self.env, capture_output=True, text=True)
                if f"Name: {name}" in r.stdout:
                    break
                ended = self.wm.poll()
                if ended is not None or time.monotonic() > deadline:
                    self.log.flush()
                    with open(self.log.name) as f:
                        tail = "".join(f.readlines()[-5:])
                    how = f"ended with {ended}" if ended is not None else "not there after 30 s"
                    raise ManagerFailed(f"{self.manager} did not take the screen ({how}):\n{tail}")
                time.sleep(0.05)
            time.sleep(0.5)  # past its own start-up
        return self

    def __exit__(self, *exc):
        if self.wm:
            try:
                os.killpg(self.wm.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass  # it ended by itself
            self.wm.wait()
        self.proc.terminate()
        self.proc.wait()
        self.log.close()


def task_times(pid):
    """By thread (the loop's thread under "main", the others by name): nanoseconds on a
    processor, from the scheduler's own account (schedstat; /proc's stat only counts whole
    clock ticks, 10 ms, in which a thread that runs for 50 us a wake-up shows up by chance),
    and the voluntary context switches (how often it slept and woke)."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                text = f.read()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                woke = int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", f.read(), re.M).group(1))
        except (FileNotFoundError, ProcessLookupError):
            continue
        name = "main" if tid == str(pid) else text[text.index("(") + 1:text.rindex(")")]
        was = out.get(name, (0, 0))
        out[name] = (was[0] + ns, was[1] + woke)
    return out


def process_ns(pid):
    return sum(ns for ns, _ in task_times(pid).values())


def per_second(before, after, seconds):
    """% of a core and wake-ups a second by thread, between two task_times."""
    return ({n: 100 * (v[0] - before.get(n, (0, 0))[0]) / 1e9 / seconds for n, v in after.items()},
            {n: (v[1] - before.get(n, (0, 0))[1]) / seconds for n, v in after.items()})


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"^VmHWM:\s+(\d+)", f.read(), re.M).group(1)) / 1024


class Game:
    """One run of the game in its own directory (the high-score file lands there)."""

    def __init__(self, x, binary, work, name, extra_env=None):
        self.x, self.dir = x, os.path.join(work, name)
        os.makedirs(self.dir, exist_ok=True)
        self.err_path = os.path.join(self.dir, "stderr")
        env = dict(x.env, **(extra_env or {}))
        self.err = open(self.err_path, "w")
        self.t0 = time.time()
        self.proc = subprocess.Popen([os.path.realpath(binary)], cwd=self.dir, env=env,
                                     stdout=subprocess.DEVNULL, stderr=self.err)
        self.pid = self.proc.pid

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

    def geometry(self, wid):
        """The window's top-left corner on the screen and its size."""
        r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=self.x.env,
                           capture_output=True, text=True, check=True)
        g = dict(line.split("=", 1) for line in r.stdout.split())
        return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

    def stop(self):
        """Ends the program; returns its peak resident set in MB."""
        peak = peak_rss_mb(self.pid)
        # SDL turns SIGTERM into a quit request: the loop ends and the traces are written.
        os.kill(self.pid, signal.SIGTERM)
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.err.close()
        return peak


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
    the sky, and starts a new game when the last one is over (the button bar is back). Its
    points are the game screen's, placed as the window and its scale put them."""

    def __init__(self, x, wid, window, scale):
        self.x, self.wid, self.n = x, wid, 0
        left, top, width, height = window
        # The game screen's top-left corner in the form: centred on the form, below the
        # 20-pixel menu bar.
        gx, gy = width // scale // 2 - 400, height // scale // 2 - 279 + 20
        self.at = lambda px, py: (left + (gx + px) * scale + scale // 2,
                                  top + (gy + py) * scale + scale // 2)

    def new_game(self):
        xdo(self.x, "mousemove", *self.at(279, 534), "click", "1")

    def step(self):
        self.n += 1
        k = self.n % 8
        if k in (0, 4):
            xdo(self.x, "key", "--window", self.wid, "Left" if k == 0 else "Right")
        elif k in (1, 5):
            xdo(self.x, "key", "--window", self.wid, "space")
        elif k == 2:
            xdo(self.x, "mousemove", *self.at(400, 350), "click", "1")
        elif k == 6:
            xdo(self.x, "mousemove", *self.at(400, 120), "click", "1")
        elif k == 7:
            # A click where "New Game" sits: after a game over it starts the next game; during
            # a game the button bar is hidden and the click drops a charge into the water.
            self.new_game()


def cpu_window(game, floor, x, seconds, player=None):
    """Processor time of the game and of the floor beside it over one window, in % of a core,
    by thread and in all, with each thread's wake-ups a second; and the X server's."""
    g0, f0 = task_times(game.pid), task_times(floor.pid) if floor else {}
    s0, t0 = process_ns(x.proc.pid), time.monotonic()
    while time.monotonic() - t0 < seconds:
        if player:
            player.step()
        time.sleep(0.25 if player else 0.5)
    g1, f1 = task_times(game.pid), task_times(floor.pid) if floor else {}
    s1, t1 = process_ns(x.proc.pid), time.monotonic()
    threads, wakes = per_second(g0, g1, t1 - t0)
    w = {"game": sum(threads.values()), "threads": threads, "wakes": wakes,
         "x_server": 100 * (s1 - s0) / 1e9 / (t1 - t0)}
    if floor:
        ft, fw = per_second(f0, f1, t1 - t0)
        w.update(floor=sum(ft.values()), floor_threads=ft, floor_wakes=fw)
    per = ", ".join(f"{n} {v:.2f}% {wakes[n]:.0f} wake-ups/s" for n, v in sorted(threads.items()))
    log(f"    cpu {w['game']:.2f}% of a core ({per}; X server {w['x_server']:.2f}%)"
        + (f"; floor {w['floor']:.2f}%, {w['game'] / w['floor']:.2f}x" if floor and w['floor']
           else ""))
    return w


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


def sim_loader_instructions(sim, work):
    """Instructions vostrel-sim's dynamic loader runs before the program's own start (callgrind,
    a script with one command), and the libraries it loads."""
    d = os.path.join(work, "sim-loader")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "script"), "w") as f:
        f.write("wait 1\n")
    out = os.path.join(d, "cg")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                    os.path.realpath(sim), "script"], cwd=d, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    r = subprocess.run(["callgrind_annotate", "--inclusive=yes", out], capture_output=True,
                       text=True)
    loader = 0
    for line in r.stdout.splitlines():
        if re.search(r":_dl_start \[", line):
            loader = int(line.split()[0].replace(",", ""))
            break
    ldd = subprocess.run(["ldd", os.path.realpath(sim)], capture_output=True, text=True).stdout
    libraries = sum(1 for line in ldd.splitlines() if "=>" in line or line.strip().startswith("/"))
    return loader, libraries


def sim_instructions(sim, work, minutes, dumps=True):
    """Instructions vostrel-sim runs through the long script, exec to exit, counted by callgrind:
    steadier than the wall clock on a shared machine. None without valgrind. From a fresh
    directory each: the high-score file the runs before left would change the play."""
    d = tempfile.mkdtemp(prefix="sim-instructions-", dir=work)
    script, _ = long_sim_script(minutes, dumps)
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
    ap.add_argument("--floor", help="the wake_floor program, run beside each CPU window")
    ap.add_argument("--shell", help="the shell program (fair and lean), beside each CPU window")
    ap.add_argument("--wm", nargs="*", choices=sorted(MANAGERS),
                    help="the window managers to measure under as well (default: those installed)")
    ap.add_argument("--sim-runs", type=int, default=5)
    ap.add_argument("--out", required=True)
    ap.add_argument("--first-frames", type=int, default=9)
    ap.add_argument("--windows", type=int, default=3, help="CPU windows per run")
    ap.add_argument("--window", type=float, default=15.0, help="seconds per CPU window")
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
    ap.add_argument("--cpu-only", action="store_true",
                    help="only the processor time runs (with the floor beside them, if given)")
    ap.add_argument("--runs", metavar="MODE:SCREEN:MANAGER",
                    help="only these processor time runs, comma-separated (game:3840x2160:none)")
    a = ap.parse_args()
    if a.wm is None:
        a.wm = available_managers()
    out = {"window_s": a.window}
    with tempfile.TemporaryDirectory(prefix="vostrel-bench-") as tmp:
        work = os.path.realpath(a.keep) if a.keep else tmp
        os.makedirs(work, exist_ok=True)
        (run_sim if a.sim_only else run)(a, work, out)
    with open(a.out, "w") as f:
        json.dump(out, f, indent=1)
    if a.first_frame_only and a.bare_window:
        missed = [m for m, ff in out["first_frame_ms"].items()
                  if m != "none" and med(ff["samples"]) > FIRST_FRAME_GOAL * med(ff["bare_samples"])]
        if missed:
            log(f"first frame more than {FIRST_FRAME_GOAL}x the bare window's under: "
                + ", ".join(missed))
            sys.exit(1)


# The first frame under any manager within this many times the bare window's under it.
FIRST_FRAME_GOAL = 1.3

# The processor time runs: what is played, on which screen (the scale follows from it), and
# under which manager. The first is the one whose ticks are traced.
CPU_RUNS = [
    ("game", "1920x1080", None, 1),
    ("game", "3840x2160", None, 3),
    ("game", "1920x1080", "openbox", 1),
    ("game", "3840x2160", "openbox", 3),
    ("attract", "1920x1080", None, 1),
]

def first_frames(a, x, work, manager):
    """The game's and the bare window's first frames in turn, and their peak memory."""
    ff, ff_host, bare, rss, bare_rss = [], [], [], [], []
    for i in range(a.first_frames):
        g = Game(x, a.game, work, f"first-{manager}-{i}", {"VOSTREL_TRACE_FIRST_FRAME": "1"})
        total, since_host = g.first_frame()
        time.sleep(0.3)  # the window settled: its memory is the shown window's
        rss.append(g.stop())
        settle()
        ff.append(1000 * total)
        ff_host.append(1000 * since_host)
        if a.bare_window:
            # In turn with the game: a bare SDL window of the same size on the same server.
            b = Game(x, a.bare_window, work, f"bare-{manager}-{i}")
            bare.append(1000 * b.first_frame()[0])
            time.sleep(0.3)
            bare_rss.append(b.stop())
            settle()
        log(f"  first frame {ff[-1]:.1f} ms after exec ({ff_host[-1]:.1f} ms after the host)"
            + (f"; bare SDL window {bare[-1]:.1f} ms" if bare else ""))
    log(f"  median {med(ff):.1f} ms" + (f", bare window {med(bare):.1f} ms, "
                                         f"{med(ff) / med(bare):.2f}x" if bare else ""))
    return {"samples": ff, "since_host_median": med(ff_host), "bare_samples": bare,
            "peak_rss_mb": rss, "bare_peak_rss_mb": bare_rss}


def run(a, work, out):
    out["first_frame_ms"] = {}
    for manager in [] if a.cpu_only else [None] + a.wm:
        with XServer(work, "1024x768", manager) as x:
            log(f"X server {x.display}, {manager or 'no window manager'}: first frames")
            out["first_frame_ms"][manager or "none"] = first_frames(a, x, work, manager)
            if a.first_frame_instructions and not manager:
                # The game's host shows its frames itself; the bare window through SDL.
                counts = {"game": first_frame_instructions(x, a.game, work, "game",
                                                           "host::SdlHost::Present*")}
                if a.bare_window:
                    counts["bare_window"] = first_frame_instructions(
                        x, a.bare_window, work, "bare", "SDL_UpdateWindowSurface")
                out["first_frame_instructions"] = counts
                log("  instructions to the first present: " +
                    ", ".join(f"{k} {v / 1e6:.1f} M" for k, v in counts.items() if v))
    if a.first_frame_only:
        return

    out["cpu"] = []
    chosen = a.runs.split(",") if a.runs else None
    for mode, screen, manager, scale in CPU_RUNS:
        if manager and manager not in a.wm:
            continue
        if chosen and f"{mode}:{screen}:{manager or 'none'}" not in chosen:
            continue
        with XServer(work, screen, manager) as x:
            log(f"X server {x.display} {screen}, {manager or 'no window manager'}: {mode}, "
                f"scale {scale}, {a.windows} x {a.window:g} s")
            traced = (mode, screen, manager) in (("game", "1920x1080", None),
                                                 ("attract", "1920x1080", None))
            out["cpu"].append(cpu_run(a, x, work, mode, screen, manager, scale, out, traced))

    if not a.cpu_only:
        run_sim(a, work, out)


def trace_figures(err_path, timers_path, span_us):
    """From a game's traces: frames a second, rectangles a frame and pixels a rectangle (its
    last line), and the ticks' distinct due times a second within span_us."""
    with open(err_path) as f:
        m = re.search(r"(\d+) frames shown in ([\d.]+) s, (\d+) rectangles of (\d+) pixels",
                      f.read())
    frames, seconds, rects, pixels = (int(m.group(1)), float(m.group(2)), int(m.group(3)),
                                      int(m.group(4))) if m else (0, 1.0, 0, 0)
    dues = set()
    with open(timers_path) as f:
        next(f)
        for line in f:
            due = int(line.split()[2])
            if span_us[0] <= due <= span_us[1]:
                dues.add(due)
    return {"frames_per_s": frames / seconds, "rects_per_frame": rects / max(frames, 1),
            "pixels_per_rect": pixels / max(rects, 1),
            "due_times_per_s": len(dues) / ((span_us[1] - span_us[0]) / 1e6)}


def lead_run(a, work, mode, screen, manager, scale):
    """The game alone for a few seconds, played as the measured run will be: how often its loop
    wakes, how often its ticks are due, how much it presents, and whether its sound thread
    rests: what the shells are set from."""
    name = f"lead-{mode}-{screen}-{manager or 'none'}"
    trace = os.path.join(work, f"timers-{name}")
    with XServer(work, screen, manager) as x:
        g = Game(x, a.game, work, name,
                 {"VOSTREL_TRACE_FIRST_FRAME": "1", "VOSTREL_TRACE_TIMERS": trace})
        g.first_frame()
        wid = g.window()
        time.sleep(0.5)
        player = Player(x, wid, g.geometry(wid), scale) if mode == "game" else None
        if player:
            player.new_game()
        time.sleep(1.0)
        w0 = time.time()
        lead = cpu_window(g, None, x, min(5.0, a.window), player)
        span = tuple(int(1e6 * (t - g.host_epoch)) for t in (w0, time.time()))
        g.stop()
    fig = trace_figures(g.err_path, trace, span)
    fig["loop_wakes_per_s"] = lead["wakes"]["main"]
    fig["sounding"] = sum(v for n, v in lead["wakes"].items() if n != "main") >= 1
    log(f"    lead: loop {fig['loop_wakes_per_s']:.1f} wake-ups/s, ticks due at "
        f"{fig['due_times_per_s']:.1f} distinct times/s, {fig['frames_per_s']:.1f} frames/s of "
        f"{fig['rects_per_frame']:.1f} rectangles of {fig['pixels_per_rect']:.0f} pixels")
    return fig


def shell_command(a, kind, lead, scale):
    wakes = lead["loop_wakes_per_s"] if kind == "fair" else lead["due_times_per_s"]
    return ([os.path.realpath(a.shell), kind, f"{wakes:.1f}", f"{lead['frames_per_s']:.2f}",
             f"{max(1, round(lead['rects_per_frame']))}", f"{lead['pixels_per_rect']:.0f}",
             str(scale)] + ([] if lead["sounding"] else ["--no-sound"]))


def cpu_run(a, x, work, mode, screen, manager, scale, out, traced):
    """The game beside the fair and the lean shell, each on its own X server (x is the
    game's), played by the same player steps, with the floor beside them."""
    lead = lead_run(a, work, mode, screen, manager, scale) if a.shell else None
    name = f"{mode}-{screen}-{manager or 'none'}"
    trace = os.path.join(work, f"timers-{name}")
    env = {"VOSTREL_TRACE_FIRST_FRAME": "1"}
    if traced:
        env["VOSTREL_TRACE_TIMERS"] = trace
    shells = {}
    servers = []
    try:
        if lead:
            for kind in ("fair", "lean"):
                sx = XServer(work, screen, manager).__enter__()
                servers.append(sx)
                shells[kind] = (sx, subprocess.Popen(shell_command(a, kind, lead, scale),
                                                     env=sx.env))
        g = Game(x, a.game, work, name, env)
        g.first_frame()
        wid = g.window()
        time.sleep(0.5)
        players = [Player(x, wid, g.geometry(wid), scale)] if mode == "game" else []
        for sx, proc in shells.values():
            r = subprocess.run(["xdotool", "search", "--name", "^Vostrel shell"], env=sx.env,
                               capture_output=True, text=True)
            sw = r.stdout.split()[0] if r.stdout.split() else None
            if sw and mode == "game":
                players.append(Player(sx, sw, g.geometry(wid), scale))
        for p in players:
            p.new_game()
        time.sleep(1.0)  # past start-up
        # How often the loop wakes, for the floor to wake as often.
        pre = cpu_window(g, None, x, min(3.0, a.window), None)
        sounding = sum(v for n, v in pre["wakes"].items() if n != "main") >= 1
        floor = (subprocess.Popen([os.path.realpath(a.floor), f"{pre['wakes']['main']:.1f}"]
                                  + ([] if sounding else ["--no-sound"]), env=x.env)
                 if a.floor else None)
        time.sleep(0.5)
        windows, spans, sleepers = [], [], []
        for _ in range(a.windows):
            sleeper = (subprocess.Popen([os.path.realpath(a.baseline), str(a.window)],
                                        stdout=subprocess.PIPE, text=True)
                       if a.baseline and traced else None)
            w0 = time.time()
            windows.append(side_window(g, floor, x, shells, a.window, players))
            spans.append(tuple(int(1e6 * (t - g.host_epoch)) for t in (w0, time.time())))
            if sleeper:
                sleepers.append(json.loads(sleeper.communicate()[0]))
                b = sleepers[-1]
                log(f"    bare sleeper beside it: late median {b['median_ms']:.2f} ms, "
                    f"p99 {b['p99_ms']:.2f} ms, worst {b['worst_ms']:.2f} ms")
        if floor:
            floor.terminate()
            floor.wait()
        subprocess.run(["import", "-window", "root", os.path.join(work, f"{name}-end.png")],
                       env=x.env, check=True)
        shell_peak = {k: peak_rss_mb(p.pid) for k, (_, p) in shells.items()}
        peak = g.stop()
    finally:
        for _, p in shells.values():
            p.terminate()
            p.wait()
        for sx in servers:
            sx.__exit__(None, None, None)
    with open(g.err_path) as f:
        shown = re.search(r"(\d+) frames shown in ([\d.]+) s", f.read())
    run = {"mode": mode, "screen": screen, "manager": manager, "scale": scale,
           "windows": windows, "peak_rss_mb": peak, "shell_peak_rss_mb": shell_peak,
           "lead": lead,
           "frames_per_s": int(shown.group(1)) / float(shown.group(2)) if shown else None}
    if traced:
        out[f"sleep_baseline_{mode}"] = sleepers
        out[f"timers_{mode}"] = timer_figures(trace, (spans[0][0], spans[-1][1]))
        out[f"timers_{mode}_windows"] = [timer_figures(trace, sp) for sp in spans]
        t = out[f"timers_{mode}"]
        log(f"    timers: {t['ticks']} ticks over {t['span_s']:.0f} s, late median "
            f"{t['median_ms']:.2f} ms, worst {t['worst_ms']:.2f} ms, drift {t['drift_ms']:.3f} ms")
    log(f"    peak memory {peak:.1f} MB"
        + "".join(f", {k} shell {v:.1f} MB" for k, v in shell_peak.items()))
    return run


def side_window(game, floor, x, shells, seconds, players):
    """One window of the game, its shells and the floor over the same seconds: processor time
    in % of a core, of each program and of each program's X server."""
    progs = {"game": (game.pid, x)} | {k: (p.pid, sx) for k, (sx, p) in shells.items()}
    t0s = {k: (task_times(pid), process_ns(sx.proc.pid)) for k, (pid, sx) in progs.items()}
    f0 = task_times(floor.pid) if floor else {}
    t0 = time.monotonic()
    while time.monotonic() - t0 < seconds:
        for p in players:
            p.step()
        time.sleep(0.25 if players else 0.5)
    t1s = {k: (task_times(pid), process_ns(sx.proc.pid)) for k, (pid, sx) in progs.items()}
    f1 = task_times(floor.pid) if floor else {}
    span = time.monotonic() - t0
    w = {}
    for k in progs:
        threads, wakes = per_second(t0s[k][0], t1s[k][0], span)
        xs = 100 * (t1s[k][1] - t0s[k][1]) / 1e9 / span
        if k == "game":
            w.update(game=sum(threads.values()), threads=threads, wakes=wakes, x_server=xs)
        else:
            w[k] = {"cpu": sum(threads.values()), "threads": threads, "wakes": wakes,
                    "x_server": xs}
    if floor:
        ft, fw = per_second(f0, f1, span)
        w.update(floor=sum(ft.values()), floor_threads=ft, floor_wakes=fw)
    line = f"    game {w['game']:.3f}% (X {w['x_server']:.3f}%, loop {w['wakes']['main']:.0f}/s)"
    for k in shells:
        line += (f"; {k} {w[k]['cpu']:.3f}% (X {w[k]['x_server']:.3f}%) "
                 f"{w['game'] / w[k]['cpu']:.2f}x")
    if floor:
        line += f"; floor {w['floor']:.3f}%"
    log(line)
    return w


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
            bare = sim_instructions(a.sim, work, a.sim_minutes, dumps=False)
            script, _ = long_sim_script(a.sim_minutes)
            loader, libraries = sim_loader_instructions(a.sim, work)
            out["sim"].update(instructions=n, instructions_no_dump=bare,
                              dumps=script.count("\ndump\n"), loader_instructions=loader,
                              libraries=libraries)
            log(f"    {n / 1e6:.1f} M instructions (callgrind), {bare / 1e6:.1f} M without "
                f"dumps; {loader / 1e6:.1f} M in the loader, {libraries} libraries")


if __name__ == "__main__":
    main()
