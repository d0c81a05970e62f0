#!/usr/bin/env python3
"""The build's steps for the page folder that need more than copying.

  site.py icon SRC.png SIDE OUT.png   the game's icon enlarged by a whole factor, centred on a
                                      see-through square of SIDE pixels (for the web app)
  site.py finish SITE_DIR SW_TEMPLATE SIZE_FILE
                                      writes SITE_DIR/sw.js, whose cache holds the folder's
                                      files (the install sheet's pictures aside) under a version
                                      made from their bytes, and the folder's size, plain and
                                      gzipped, to SIZE_FILE
"""
import gzip
import hashlib
import json
import os
import struct
import sys
import zlib


def read_png(path):
    """Width, height and rows of RGBA bytes of an 8-bit RGB or RGBA PNG without interlace."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind, body = data[pos + 4 : pos + 8], data[pos + 8 : pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA without interlace is read")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line[i] = (line[i] + pred) & 0xFF
        prev = line
        if channels == 3:
            rgba = bytearray()
            for x in range(width):
                rgba += line[3 * x : 3 * x + 3] + b"\xff"
            line = rgba
        rows.append(bytes(line))
    return width, height, rows


def write_png(path, side, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    raw = b"".join(b"\x00" + r for r in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def icon(src, side, out):
    width, height, rows = read_png(src)
    # Every pixel a crisp square, with a margin a launcher may round off or shade.
    factor = max(1, side * 7 // 8 // max(width, height))
    left, top = (side - width * factor) // 2, (side - height * factor) // 2
    clear = b"\x00\x00\x00\x00"
    out_rows = []
    for y in range(side):
        sy = (y - top) // factor
        if y < top or sy >= height:
            out_rows.append(clear * side)
            continue
        row = rows[sy]
        line = bytearray(clear * left)
        for sx in range(width):
            line += row[4 * sx : 4 * sx + 4] * factor
        line += clear * (side - len(line) // 4)
        out_rows.append(bytes(line))
    write_png(out, side, out_rows)


def finish(site, template, size_file):
    names = []
    for root, _, files in os.walk(site):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), site).replace(os.sep, "/")
            if rel != "sw.js":
                names.append(rel)
    names.sort()
    # The install sheet's pictures are the browser's to fetch, never needed to play.
    kept = [n for n in names if not n.startswith("screenshots/")]
    digest = hashlib.sha256()
    plain = packed = 0
    for rel in names:
        with open(os.path.join(site, rel), "rb") as f:
            data = f.read()
        digest.update(rel.encode() + b"\0" + data)
        plain += len(data)
        packed += len(gzip.compress(data, 9, mtime=0))
    with open(template, encoding="utf-8") as f:
        sw = f.read()
    sw = sw.replace("@VERSION@", digest.hexdigest()[:16])
    # Each file once: the page is index.html, whichever of its names a visit uses.
    sw = sw.replace("@FILES@", json.dumps(kept))
    target = os.path.join(site, "sw.js")
    # Rewritten only when it changes, so that a build with nothing new serves the same worker.
    if not os.path.exists(target) or open(target, encoding="utf-8").read() != sw:
        with open(target, "w", encoding="utf-8") as f:
            f.write(sw)
    sw_bytes = len(sw.encode())
    plain += sw_bytes
    packed += len(gzip.compress(sw.encode(), 9, mtime=0))
    fonts = sum(os.path.getsize(os.path.join(site, n)) for n in names if n.startswith("fonts/"))
    figures = {"files": len(names) + 1, "bytes": plain, "gzipped": packed, "fonts": fonts}
    with open(size_file, "w", encoding="utf-8") as f:
        json.dump(figures, f)
        f.write("\n")
    print(f"page folder: {figures['files']} files, {plain:,} bytes ({packed:,} gzipped), "
          f"fonts {fonts:,} bytes")


def main(argv):
    if len(argv) == 4 and argv[0] == "icon":
        icon(argv[1], int(argv[2]), argv[3])
    elif len(argv) == 4 and argv[0] == "finish":
        finish(argv[1], argv[2], argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
