#!/usr/bin/env python3
"""Two builds of the game played side by side, each on its own private X server, kept going by
the same player steps in turn, their processor time read over the same windows, with the floor
(wake_floor) beside them. On a shared machine runs taken one after another differ by a fifth
from one minute to the next; two games measured over the same seconds move together, and the
ratio of one to the other stays within a few per cent. For trying a change:

  side_by_side.py A B [--env-a 'NAME=VALUE ...'] [--env-b ...] [--screen 1024x768]
                  [--windows 6] [--window 5] [--floor build-bench/bench/window/wake_floor]

A and B may be the same program, told apart by their environments. Prints each window's figures
and the medians: B against A, and each against the floor."""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402


def environment(text):
    return dict(kv.split("=", 1) for kv in (text or "").split())


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("a")
    ap.add_argument("b")
    ap.add_argument("--env-a")
    ap.add_argument("--env-b")
    ap.add_argument("--screen", default="1024x768")
    ap.add_argument("--windows", type=int, default=6)
    ap.add_argument("--window", type=float, default=5.0)
    ap.add_argument("--floor",
                    default=os.path.join(here, "../../build-bench/bench/window/wake_floor"))
    a = ap.parse_args()
    # The game's scale on each of the benchmark's screens.
    scale = {screen: k for _, screen, _, k in measure.CPU_RUNS}.get(a.screen, 1)
    with tempfile.TemporaryDirectory(prefix="vostrel-side-") as work, \
            measure.XServer(work, a.screen) as xa, measure.XServer(work, a.screen) as xb:
        games, players = [], []
        for x, program, env, name in ((xa, a.a, a.env_a, "a"), (xb, a.b, a.env_b, "b")):
            g = measure.Game(x, program, work, name,
                             dict(environment(env), VOSTREL_TRACE_FIRST_FRAME="1"))
            g.first_frame()
            wid = g.window()
            time.sleep(0.5)
            p = measure.Player(x, wid, g.geometry(wid), scale)
            p.new_game()
            games.append(g)
            players.append(p)
        time.sleep(1.5)  # past start-up
        lead = [measure.task_times(g.pid) for g in games]
        time.sleep(2.0)
        wakes = measure.per_second(lead[0], measure.task_times(games[0].pid), 2.0)[1]["main"]
        floor = subprocess.Popen([os.path.realpath(a.floor), f"{wakes:.1f}"], env=xa.env)
        time.sleep(0.5)
        rows = []
        servers = (xa, xb)
        for _ in range(a.windows):
            xs0 = [measure.process_ns(x.proc.pid) for x in servers]
            before = [measure.task_times(p) for p in (games[0].pid, games[1].pid, floor.pid)]
            t0 = time.monotonic()
            while time.monotonic() - t0 < a.window:
                for p in players:
                    p.step()
                time.sleep(0.25)
            after = [measure.task_times(p) for p in (games[0].pid, games[1].pid, floor.pid)]
            xs1 = [measure.process_ns(x.proc.pid) for x in servers]
            seconds = time.monotonic() - t0
            cpu = [measure.per_second(b, f, seconds)[0] for b, f in zip(before, after)]
            total = [sum(c.values()) for c in cpu]
            xs = [100 * (e - b) / 1e9 / seconds for b, e in zip(xs0, xs1)]
            rows.append(total + [total[0] + xs[0], total[1] + xs[1]])
            print(f"A {total[0]:.3f}% (loop {cpu[0]['main']:.3f}%, X {xs[0]:.3f}%)  B {total[1]:.3f}% "
                  f"(loop {cpu[1]['main']:.3f}%, X {xs[1]:.3f}%)  floor {total[2]:.3f}%  "
                  f"B/A {total[1] / total[0]:.3f}, with X {rows[-1][4] / rows[-1][3]:.3f}",
                  flush=True)
        floor.terminate()
        floor.wait()
        for g in games:
            g.stop()
    med = statistics.median
    print(f"median B/A {med(r[1] / r[0] for r in rows):.3f} (with each X server "
          f"{med(r[4] / r[3] for r in rows):.3f}), A/floor "
          f"{med(r[0] / r[2] for r in rows):.2f}, B/floor {med(r[1] / r[2] for r in rows):.2f} "
          f"(floor waking {wakes:.0f} times a second beside a bare audio device)")


if __name__ == "__main__":
    main()
