#!/usr/bin/env python3
"""The include check on small trees of its own: what passes, and each way an include can break
the layers."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "check_includes.py"


def check(files):
    """Runs the check on a tree holding `files` (path: text); its status and what it said."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            target = pathlib.Path(root) / path
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(text)
        done = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        return done.returncode, done.stderr


class IncludeCheck(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("a folder includes its own files and lower ones", {
                "console/a.h": "",
                "screens/s.cpp": '#include "console/a.h"\n#include "screens/s.h"\n',
                "screens/s.h": "",
                "platform/window/w.cpp": '#include "platform/signals/signals.h"\n',
            }, None),
            ("an include up the layers", {
                "console/host.cpp": '#include "flow/run.h"\n',
            }, "does not stand below console/"),
            ("an include across one rank", {
                "screens/s.cpp": '#include "drills/drill.h"\n',
            }, "does not stand below screens/"),
            ("the tests' support, which no layer may lean on", {
                "console/host.cpp": '#include "tests/support/headless.h"\n',
            }, "a folder the layers do not know"),
            ("a presenter folder nobody ranked", {
                "platform/printer/p.cpp": "",
            }, "platform/printer/ is a folder the layers do not know"),
            ("console modules in a circle", {
                "console/a.cpp": '#include "console/b.h"\n',
                "console/b.cpp": '#include "console/a.h"\n',
            }, "console modules include each other"),
        ]
        for name, files, problem in cases:
            with self.subTest(name):
                status, said = check(files)
                if problem is None:
                    self.assertEqual((status, said), (0, ""))
                else:
                    self.assertEqual(status, 1, said)
                    self.assertIn(problem, said)


if __name__ == "__main__":
    unittest.main()
