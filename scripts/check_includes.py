#!/usr/bin/env python3
"""Fails when an include points up the layers or when console modules include each other in a
circle. A module is a header and its source counted as one."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
# Higher numbers stand higher; a folder may include its own files and any folder lower than it.
RANK = {"console": 0, "platform": 1, "program": 1, "screens": 2, "drills": 2, "flow": 3}
# Folders of the same rank stay apart: the presenters know no screen, the screens no drill.
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/([^"]+)"', re.M)


def sources():
    for folder in RANK:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                yield folder, path


def main():
    problems = []
    console_graph = {}
    for folder, path in sources():
        module = path.with_suffix("").relative_to(ROOT).as_posix()
        for target_folder, target in INCLUDE.findall(path.read_text()):
            where = f"{path.relative_to(ROOT)}: includes {target_folder}/{target}"
            if target_folder not in RANK:
                continue
            if target_folder != folder and RANK[target_folder] >= RANK[folder]:
                problems.append(f"{where}, which does not stand below {folder}/")
            if folder == "console" and target_folder == "console":
                other = f"console/{pathlib.PurePosixPath(target).with_suffix('')}"
                if other != module:
                    console_graph.setdefault(module, set()).add(other)

    # A depth-first search over the console modules finds any circle of includes.
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(console_graph.get(node, ())):
            if state.get(nxt) == "open":
                circle = trail[trail.index(nxt):] + [nxt]
                problems.append("console modules include each other: " + " -> ".join(circle))
            elif nxt not in state:
                visit(nxt, trail + [nxt])
        state[node] = "done"

    for node in sorted(console_graph):
        if node not in state:
            visit(node, [node])

    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
