#!/usr/bin/env python3
"""Every relative link and picture in the Markdown under a folder names a file that is there
(an installed manual whose README points into docs/):
   md_links.py FOLDER   (exit 1, naming each broken link)"""
import os
import re
import sys

root = sys.argv[1]
broken = []
pages = 0
for folder, _, names in os.walk(root):
    for name in names:
        if not name.endswith(".md"):
            continue
        pages += 1
        page = os.path.join(folder, name)
        with open(page, encoding="utf-8") as f:
            text = f.read()
        for target in re.findall(r"\]\(([^)\s#]+)", text):
            if re.match(r"[a-z]+:", target):
                continue
            if not os.path.exists(os.path.join(folder, target)):
                broken.append(f"{os.path.relpath(page, root)}: {target}")
if broken or not pages:
    print("\n".join(broken) or f"no Markdown under {root}")
    sys.exit(1)
print(f"every link of {pages} pages is there")
