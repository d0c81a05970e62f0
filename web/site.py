#!/usr/bin/env python3
"""The build's steps for the page folder that need more than copying.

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
import sys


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
    if len(argv) == 4 and argv[0] == "finish":
        finish(argv[1], argv[2], argv[3])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
