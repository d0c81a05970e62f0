#!/usr/bin/env python3
"""Plays the real game with real input, seen in screenshots of a 1024x768 screen:
   hunt.py WINDOW_ID WORKDIR SECONDS        sinks a submarine: steers the ship over the
                                            nearest one and drops charges from the keyboard
                                            and the mouse (exit 0 once the score has changed)
   hunt.py WINDOW_ID WORKDIR SECONDS lose   loses the game: steers the ship under the mines
                                            as they rise, with the arrow keys alone (exit 0
                                            once the name entry is open at game over)"""
import subprocess, sys, time

# Window geometry on a 1024x768 screen: the game screen's top-left corner is at (112, 125).
OX, OY = 112, 125
WATER = (OX, OY + 206, OX + 800, OY + 512)   # visible water, game-screen rows 206..512
SHIP_ROWS = (OY + 40 + 140, OY + 40 + 170)   # the ship rides at sky rows 144..168
SCORE_BOX = (OX + 214 + 78, OY + 8, OX + 214 + 175, OY + 32)  # right of a lone "0"
GREY, CYAN, BLUE = (192, 192, 192), (0, 255, 255), (0, 0, 255)


def grab(work, name=None):
    """The screen as (width, bytes of RGB rows); kept as WORK/NAME.png when a name is given."""
    if name:
        path = f"{work}/{name}.png"
        subprocess.run(["import", "-window", "root", path], check=True)
        ppm = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout
    else:  # a third of the time on a loaded machine: no picture file written and read back
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True,
                             capture_output=True).stdout
    # P6\nW H\n255\n<data>
    parts = ppm.split(b"\n", 3)
    w, h = map(int, parts[1].split())
    if parts[0] != b"P6" or parts[2] != b"255" or len(parts[3]) != w * h * 3:
        raise ValueError("the screenshot is not 8-bit RGB")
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


def ship_centre(img):
    ship = columns(img, (OX, SHIP_ROWS[0], OX + 800, SHIP_ROWS[1]), GREY)
    return sum(ship) / len(ship) if ship else None


def mines(img):
    """The mines in the water as (x, y) of their middles: blobs of blue no larger than a mine
    (6 x 6), apart from the submarines' long hulls."""
    w, data = img
    x0, y0, x1, y1 = WATER
    points = []
    for y in range(y0, y1):
        row = data[(y * w + x0) * 3:(y * w + x1) * 3]
        at = row.find(bytes(BLUE))
        while at >= 0:
            if at % 3 == 0:
                points.append((x0 + at // 3, y))
            at = row.find(bytes(BLUE), at + 1)
    blobs = []  # [x_min, x_max, y_min, y_max]; a point within 3 px of one joins it
    for x, y in points:
        for b in blobs:
            if b[0] - 3 <= x <= b[1] + 3 and b[2] - 3 <= y <= b[3] + 3:
                b[0], b[1], b[3] = min(b[0], x), max(b[1], x), max(b[3], y)
                break
        else:
            blobs.append([x, x, y, y])
    blue = set(points)

    def lone(x, y):  # a mine's 20 blue pixels, not a piece of a hull
        near = sum((x + dx, y + dy) in blue for dx in range(-10, 11) for dy in range(-10, 11))
        return near <= 24

    found = [((b[0] + b[1]) // 2, (b[2] + b[3]) // 2) for b in blobs
             if b[1] - b[0] <= 8 and b[3] - b[2] <= 8]
    return [m for m in found if lone(*m)]


def key(name, wid=None):
    where = ["--window", wid] if wid else []
    subprocess.run(["xdotool", "key", *where, name], check=True)


def score_text_pixels(img):
    x0, y0, x1, y1 = SCORE_BOX
    return sum(1 for x in range(x0, x1) for y in range(y0, y1) if px(img, x, y) == (0, 0, 0))


def sink(wid, work, limit):
    start = time.time()
    heading = None
    n = 0
    while time.time() - start < limit:
        n += 1
        img = grab(work, "hunt")
        if score_text_pixels(img) > 10:
            subprocess.run(["cp", f"{work}/hunt.png", f"{work}/scored.png"])
            print(f"scored after {time.time() - start:.1f} s")
            return 0
        if px(img, OX + 245, OY + 543) == GREY:
            # The game is over and the button bar is back: start another.
            subprocess.run(["xdotool", "mousemove", str(OX + 279), str(OY + 534), "click", "1"])
            heading = None
            time.sleep(0.5)
            continue
        ship = columns(img, (OX, SHIP_ROWS[0], OX + 800, SHIP_ROWS[1]), GREY)
        subs = clusters(columns(img, WATER, CYAN))
        if not ship or not subs:
            key("space", wid)
            time.sleep(0.3)
            continue
        centre = sum(ship) / len(ship)
        target = min(subs, key=lambda s: abs(s - centre))
        diff = target - centre
        want = "Right" if diff > 0 else "Left"
        if abs(diff) > 12 and want != heading:
            key(want, wid)
            heading = want
        if abs(diff) < 40:
            key("space", wid)
            if n % 2:
                # A click in the water drops a charge too.
                subprocess.run(["xdotool", "mousemove", str(OX + 400), str(OY + 300), "click", "1"])
        time.sleep(0.15)
    print("no submarine sunk in time")
    return 1


def ships_left(img):
    """The ship pictures in the lives panel, right of the score: the ships still to play."""
    icons = [(OX + 415 + 79 * i, OY + 8) for i in range(3)]
    return sum(1 for x0, y0 in icons
               if sum(px(img, x, y) != GREY for x in range(x0, x0 + 62) for y in range(y0, y0 + 22)) > 30)


def entry_open(img):
    """The high-score panel over the water: grey at its four corners (window 368..633 x
    245..493), which no submarine's grey propeller covers at once."""
    corners = [(OX + 268, OY + 135), (OX + 508, OY + 135), (OX + 268, OY + 355),
               (OX + 508, OY + 355)]
    return all(px(img, x, y) == GREY for x, y in corners)


def way_round(target, centre):
    """Pixels to the right from the ship's middle to target (negative: to the left), the
    shorter way: the ship sails out at one side and in at the other (its Left runs from -50
    to 790), so after a new ship comes in at the left the way is often leftward."""
    right = (target - centre) % 840
    return right if right < 420 else right - 840


def first_to_meet(rising, centre):
    """The x of the mine the ship can meet first: a mine rises 40 px a second to the ship's
    rows (window row OY + 200) while the ship sails 50 and the mine drifts toward it; when
    none can be met in time, the nearest."""
    def rise(m):
        return max(0.0, (m[1] - (OY + 200)) / 40)

    def sail(m):
        return max(0.0, abs(way_round(m[0], centre)) - 25) / 60

    met = [m for m in rising if sail(m) <= rise(m)]
    return (min(met, key=rise) if met else min(rising, key=sail))[0]


def lose(work, limit):
    # The keys go where a player's would (XTEST, to the focused window), and only the arrows,
    # while a ship is afloat. Once the last ship has gone no key is pressed: the name entry
    # opens a timer's period later with "Name?" selected, and a key then would keep it.
    # The mines drift toward the ship's middle, so a ship kept above a rising mine meets it;
    # with none in the water it waits above the nearest submarine, where mines start.
    start = time.time()
    last_afloat = last_lost = False
    seen = time.time()  # when a ship was last afloat
    while time.time() - start < limit:
        img = grab(work)
        if entry_open(img):
            print(f"the game was lost after {time.time() - start:.1f} s")
            return 0
        centre = ship_centre(img)
        last = ships_left(img) <= 1
        # Gone for most of a second: not a ship passing through the side it sails out at.
        gone = centre is None and time.time() - seen > 0.8
        last_lost = last_lost or (last and last_afloat and gone)
        last_afloat = last_afloat or (last and centre is not None)
        if centre is not None:
            seen = time.time()
        if last_lost:  # its wreck may still show; wait for the entry with the keys off
            time.sleep(0.2)
            continue
        if centre is None:  # a wreck, or the next ship not yet in sight
            time.sleep(0.1)
            continue
        rising = mines(img)
        if rising:
            target = first_to_meet(rising, centre)
        else:
            subs = clusters(columns(img, WATER, CYAN))
            target = min(subs, key=lambda s: abs(s - centre)) if subs else OX + 400
        way = way_round(target, centre)
        if abs(way) > 10:
            key("Right" if way > 0 else "Left")
        time.sleep(0.05)
    grab(work, "lose")
    print("the game was not lost in time (the screen: lose.png)")
    return 1


if __name__ == "__main__":
    wid, work, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
    mode = sys.argv[4] if len(sys.argv) > 4 else "sink"
    sys.exit(lose(work, limit) if mode == "lose" else sink(wid, work, limit))
