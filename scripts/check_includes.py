#!/usr/bin/env python3
"""Fails when an include points up the layers, or into a folder that has no rank here, or when
console modules include each other in a circle. A module is a header and its source counted as
one."""
import pathlib
import re
import sys

# The tree checked: the one named on the command line, else this one.
HERE = pathlib.Path(__file__).resolve().parent.parent
ROOT = pathlib.Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else HERE
# Higher numbers stand higher; a folder may include its own files and any folder lower than it.
# Under platform/ each folder is a folder of its own: the pieces that presenters share stand
# below the presenters, and each presenter stands apart from the others.
RANK = {
    "console": 0, "platform/shared_library": 0,
    "platform/clock": 1, "platform/ega": 1, "platform/audio": 1, "platform/signals": 1,
    "platform/screen_text": 1,
    "program": 1,
    "platform/terminal": 2, "platform/window": 2, "platform/browser": 2,
    "screens": 2, "drills": 2,
    "flow": 3,
    "web": 4, "tools": 4,
}
# Folders of the same rank stay apart: the presenters know no screen, the screens no drill.
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+/[^"]+)"', re.M)


def folder_of(path):
    """The folder a path inside the tree belongs to, platform/ counted one level deeper."""
    parts = pathlib.PurePosixPath(path).parts
    return "/".join(parts[:2]) if parts[0] == "platform" else parts[0]


def sources():
    for path in sorted(ROOT.glob("platform/*")):
        if path.is_dir() and folder_of(path.relative_to(ROOT).as_posix()) not in RANK:
            yield f"{path.relative_to(ROOT)}", None
    for folder in RANK:
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix in (".h", ".cpp"):
                yield folder, path


def main():
    problems = []
    console_graph = {}
    for folder, path in sources():
        if path is None:
            problems.append(f"{folder}/ is a folder the layers do not know: give it a rank here")
            continue
        module = path.with_suffix("").relative_to(ROOT).as_posix()
        for included in INCLUDE.findall(path.read_text()):
            target_folder = folder_of(included)
            target = included[len(target_folder) + 1:]
            where = f"{path.relative_to(ROOT)}: includes {included}"
            if target_folder not in RANK:
                # The tests' support and any new folder are no layer's: nothing may lean on them.
                problems.append(f"{where}, a folder the layers do not know")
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
