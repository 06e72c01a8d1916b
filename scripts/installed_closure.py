#!/usr/bin/env python3
"""The installed packages a check depends on: the named ones and all they depend on, through
Depends and Pre-Depends (every installed alternative, virtual packages through what provides
them), each as "name:architecture version", one a line, sorted. What the check does not use,
another user's install beside it, is left out, so a fingerprint of this list changes only when
the check's own packages change.

Usage: scripts/installed_closure.py [--build-depends debian/control] PACKAGE...
"""
import re
import subprocess
import sys

FIELDS = "${db:Status-Abbrev}\t${Package}\t${Architecture}\t${Version}\t${Provides}\t" \
         "${Depends}, ${Pre-Depends}\n"


def names(relations):
    """The package names of a relation field, versions, architectures and profiles dropped."""
    found = []
    for part in re.split(r"[,|]", relations):
        part = re.sub(r"\([^)]*\)|\[[^]]*\]|<[^>]*>", "", part).strip()
        if part:
            found.append(part.split(":")[0])
    return found


def build_depends(control):
    """The names in the source paragraph's Build-Depends, folded lines and all."""
    with open(control, encoding="utf-8") as file:
        text = file.read().split("\n\n")[0]
    match = re.search(r"^Build-Depends:(.*(?:\n[ \t].*)*)", text, re.MULTILINE)
    return names(match.group(1)) if match else []


def installed():
    """Each installed package's lines by name, and the names that provide each virtual one."""
    listing = subprocess.run(["dpkg-query", "-W", "-f", FIELDS], check=True,
                             capture_output=True, text=True).stdout
    packages, providers = {}, {}
    for line in listing.splitlines():
        status, name, arch, version, provides, depends = line.split("\t")
        if not status.startswith("ii"):
            continue
        packages.setdefault(name, []).append((f"{name}:{arch} {version}", names(depends)))
        for virtual in names(provides):
            providers.setdefault(virtual, set()).add(name)
    return packages, providers


def main(arguments):
    wanted = []
    while arguments:
        if arguments[0] == "--build-depends":
            wanted += build_depends(arguments[1])
            arguments = arguments[2:]
        else:
            wanted.append(arguments.pop(0))
    packages, providers = installed()
    seen, lines, queue = set(), set(), list(wanted)
    while queue:
        name = queue.pop()
        if name in seen:
            continue
        seen.add(name)
        queue += sorted(providers.get(name, ()))
        for line, depends in packages.get(name, ()):
            lines.add(line)
            queue += depends
    print("\n".join(sorted(lines)))


if __name__ == "__main__":
    main(sys.argv[1:])
