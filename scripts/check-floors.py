#!/usr/bin/env python3
"""Fails when a source file includes one of ours from a floor above its own.

The house is built in floors, each folder on one of them, and a file may
include only from its own folder and from the floors below (the FLOORS table;
the README's map says the same in words). Run from anywhere:

    python3 scripts/check-floors.py [--root DIR]

Exit 0 when every include goes down or sideways within its folder, 1 with
one line per offending include otherwise.
"""
import argparse
import pathlib
import re
import sys

# folder: the folders of ours it may include from (besides itself).
GROUND = []
FLOORS = {
    "core": GROUND,
    "storage": ["core"],
    "update": ["core"],
    "lists": ["core", "storage"],
    "scheduling": ["core", "storage", "lists"],
    "controller": ["core", "storage", "update", "lists", "scheduling"],
    # A window reaches data only through the controller's contracts.
    "ui": ["core", "controller"],
    "app": ["core", "storage", "update", "lists", "scheduling", "controller", "ui"],
    # Programs of their own, on the floors of what they use.
    "updater": ["core", "update"],
    "statistics": ["core", "update"],
}
SOURCES = (".cpp", ".h", ".rc", ".rci")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def offences(root: pathlib.Path):
    for folder, allowed in FLOORS.items():
        base = root / folder
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1).split("/")[0]
                if target in FLOORS and target != folder and target not in allowed:
                    where = path.relative_to(root).as_posix()
                    yield f"{where}:{number}: {folder}/ may not include {match.group(1)} ({target}/ is not below it)"


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    root = parser.parse_args().root
    found = list(offences(root))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) go up a floor")
        return 1
    print("every include goes down a floor")
    return 0


if __name__ == "__main__":
    sys.exit(main())
