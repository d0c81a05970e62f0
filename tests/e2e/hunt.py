#!/usr/bin/env python3
"""Plays the real game with real input until a submarine is sunk: steers the ship over the
nearest submarine, seen in screenshots, and drops charges from the keyboard and the mouse.
   hunt.py WINDOW_ID WORKDIR SECONDS   (exit 0 once the score has changed)"""
import subprocess, sys, time

wid, work, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
# Window geometry on a 1024x768 screen: the game screen's top-left corner is at (112, 125).
OX, OY = 112, 125
WATER = (OX, OY + 206, OX + 800, OY + 512)   # visible water, game-screen rows 206..512
SHIP_ROWS = (OY + 40 + 140, OY + 40 + 170)   # the ship rides at sky rows 144..168
SCORE_BOX = (OX + 214 + 78, OY + 8, OX + 214 + 175, OY + 32)  # right of a lone "0"


def grab(name):
    path = f"{work}/{name}.png"
    subprocess.run(["import", "-window", "root", path], check=True)
    ppm = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout
    # P6\nW H\n255\n<data>
    parts = ppm.split(b"\n", 3)
    w, h = map(int, parts[1].split())
    return w, parts[3]


def px(img, x, y):
    w, data = img
    i = (y * w + x) * 3
    return data[i], data[i + 1], data[i + 2]


def columns(img, box, colour):
    x0, y0, x1, y1 = box
    return [x for x in range(x0, x1) for y in range(y0, y1, 2) if px(img, x, y) == colour]


def clusters(xs):
    xs = sorted(set(xs))
    groups, cur = [], []
    for x in xs:
        if cur and x - cur[-1] > 24:
            groups.append(cur)
            cur = []
        cur.append(x)
    if cur:
        groups.append(cur)
    return [sum(g) / len(g) for g in groups if len(g) >= 4]


def key(name):
    subprocess.run(["xdotool", "key", "--window", wid, name], check=True)


def score_text_pixels(img):
    x0, y0, x1, y1 = SCORE_BOX
    return sum(1 for x in range(x0, x1) for y in range(y0, y1) if px(img, x, y) == (0, 0, 0))


start = time.time()
heading = None
n = 0
while time.time() - start < limit:
    n += 1
    img = grab("hunt")
    if score_text_pixels(img) > 10:
        subprocess.run(["cp", f"{work}/hunt.png", f"{work}/scored.png"])
        print(f"scored after {time.time() - start:.1f} s")
        sys.exit(0)
    if px(img, OX + 245, OY + 543) == (192, 192, 192):
        # The game is over and the button bar is back: start another.
        subprocess.run(["xdotool", "mousemove", str(OX + 279), str(OY + 534), "click", "1"])
        heading = None
        time.sleep(0.5)
        continue
    ship = columns(img, (OX, SHIP_ROWS[0], OX + 800, SHIP_ROWS[1]), (192, 192, 192))
    subs = clusters(columns(img, WATER, (0, 255, 255)))
    if not ship or not subs:
        key("space")
        time.sleep(0.3)
        continue
    centre = sum(ship) / len(ship)
    target = min(subs, key=lambda s: abs(s - centre))
    diff = target - centre
    want = "Right" if diff > 0 else "Left"
    if abs(diff) > 12 and want != heading:
        key(want)
        heading = want
    if abs(diff) < 40:
        key("space")
        if n % 2:
            # A click in the water drops a charge too.
            subprocess.run(["xdotool", "mousemove", str(OX + 400), str(OY + 300), "click", "1"])
    time.sleep(0.15)
print("no submarine sunk in time")
sys.exit(1)
