#!/usr/bin/env python3
"""Writes the recorded sim scripts (deterministic; run once, the scripts are kept)."""
import random

def play(seed, minutes, dump_every):
    rng = random.Random(seed)
    out = ["# random play: steering, drops, gun, menus, name entries", "menu New1"]
    t = since = 0
    while t < minutes * 60000:
        r = rng.randrange(100)
        if r < 45:
            ms = rng.randint(10, 400); out.append(f"wait {ms}"); t += ms; since += ms
        elif r < 60:
            out.append(rng.choice(["keyup 37", "keyup 39"]))
        elif r < 72:
            out.append(rng.choice(["keyup 32", "keyup 40"]))
        elif r < 82:
            out.append(f"click {rng.randint(0, 799)} {rng.randint(210, 470)}")
        elif r < 90:
            out.append(f"click {rng.randint(0, 799)} {rng.randint(41, 205)}")
        elif r < 92:
            out.append(f"rclick {rng.randint(0, 799)} {rng.randint(41, 120)}")
        elif r < 94:
            out.append(rng.choice(["type Ann", "keyup 13", "keyup 8"]))
        elif r < 96:
            out.append("menu " + rng.choice(["Game1", "Continue1", "Help1", "HighScore1", "About1", "New1"]))
        elif r < 98:
            out.append("ok")
        else:
            out.append(rng.choice(["click 361 341", "click 357 341"]))
        if since >= dump_every:
            out.append("dump"); since = 0
    out.append("dump")
    return out

def attract():
    out = ["# the attract screen for ten minutes"]
    for _ in range(120):
        out += ["wait 5000", "dump"]
    return out

for name, lines in [("attract", attract()), ("play1", play(1, 15, 1000)),
                    ("play2", play(2, 30, 3000)), ("play3", play(3, 10, 500))]:
    with open(f"{name}.script", "w") as f:
        f.write("\n".join(lines) + "\n")
