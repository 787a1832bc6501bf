#!/usr/bin/env python3
"""scripts/check-layers.py on a copy of this tree: it passes as the tree stands, fails
on an include of a module above (or beside) the including one, takes its layer list
from CMake's DEPS, and refuses a cycle of DEPS or a build it cannot read."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(SOURCE, "scripts", "check-layers.py")


def top_level_ignore(folder, names):
    # Build folders and the repository itself stay behind; only at the top.
    if os.path.abspath(folder) != SOURCE:
        return []
    return [n for n in names if n == ".git" or n == "build" or n.startswith("build-")]


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.temp.name, "tree")
        shutil.copytree(SOURCE, self.root, ignore=top_level_ignore, symlinks=True)

    def tearDown(self):
        self.temp.cleanup()

    def run_check(self, *args):
        done = subprocess.run([sys.executable, SCRIPT, "--root", self.root, *args], capture_output=True,
                              text=True, timeout=120)
        return done.returncode, done.stdout + done.stderr

    def append(self, path, text):
        with open(os.path.join(self.root, path), "a", encoding="utf-8") as f:
            f.write(text)

    def first_source(self, folder, ending):
        base = os.path.join(self.root, folder)
        name = sorted(n for n in os.listdir(base) if n.endswith(ending))[0]
        return f"{folder}/{name}"

    def lines_of(self, path):
        with open(os.path.join(self.root, path), encoding="utf-8") as f:
            return sum(1 for _ in f)

    def edit_cmake(self, path, pattern, replacement):
        full = os.path.join(self.root, path)
        with open(full, encoding="utf-8") as f:
            text = f.read()
        changed, count = re.subn(pattern, replacement, text, flags=re.M)
        self.assertEqual(count, 1, f"{pattern} in {path}")
        with open(full, "w", encoding="utf-8") as f:
            f.write(changed)

    def test_the_tree_as_it_stands_passes(self):
        code, out = self.run_check()
        self.assertEqual(code, 0, out)
        code, out = self.run_check("--list")
        self.assertEqual(code, 0, out)
        self.assertIn("screens (links core widgets models report spreadsheet drawing)", out)

    def test_an_include_outside_the_layer_fails_naming_its_line(self):
        cases = [
            # (folder of the including file, its ending, the include)
            ("core", ".cpp", "screens/SceneMeasuring.h"),          # far above
            ("platform/engine", ".cpp", "core/BTDevice.h"),        # the platform knows nothing of the app
            ("platform/sim", ".h", "view/FrameEncoder.h"),         # beside, not below
            ("models", ".h", "drawing/DrawingFile.h"),             # beside, not below
            ("widgets", ".cpp", "models/MeterModel.h"),            # one layer up
            ("platform/engine/ui", ".cpp", "host/SimulatedHost.h"),      # a subfolder is its module's
        ]
        for folder, ending, header in cases:
            with self.subTest(folder=folder, header=header):
                path = self.first_source(folder, ending)
                self.append(path, f'#include "{header}"\n')
                line = self.lines_of(path)
                code, out = self.run_check()
                self.assertEqual(code, 1, out)
                self.assertIn(f"{path}:{line}: includes {header} from a layer above", out)
                # Put back, so the next case is the only fault.
                full = os.path.join(self.root, path)
                with open(full, encoding="utf-8") as f:
                    kept = f.readlines()[:-1]
                with open(full, "w", encoding="utf-8") as f:
                    f.writelines(kept)
                self.assertEqual(self.run_check()[0], 0)

    def test_the_layer_list_is_cmakes(self):
        path = self.first_source("drawing", ".cpp")
        self.append(path, '#include "models/MeterModel.h"\n')
        self.assertEqual(self.run_check()[0], 1)
        self.edit_cmake("CMakeLists.txt", r"^(meter_module\(drawing\s.*DEPS core widgets)\)", r"\1 models)")
        code, out = self.run_check()
        self.assertEqual(code, 0, out)

    def test_the_runners_links_are_read_from_its_own_cmake_file(self):
        self.edit_cmake("app/CMakeLists.txt", r"^(target_link_libraries\(appshell PUBLIC screens simhost sim) view\)",
                        r"\1)")
        code, out = self.run_check()
        self.assertEqual(code, 1, out)
        self.assertRegex(out, r"app/PhoneView\.\w+:\d+: includes view/")

    def test_a_cycle_of_deps_fails(self):
        self.edit_cmake("CMakeLists.txt", r"^(meter_module\(core\s.*DEPS engine bridge)\)", r"\1 screens)")
        code, out = self.run_check()
        self.assertEqual(code, 1, out)
        self.assertIn("CMake DEPS form a cycle: core -> screens -> core", out)

    def test_a_build_it_cannot_read_is_an_error_not_a_pass(self):
        cases = [
            # (what changed, the CMake edits, what the error says)
            ("modules declared otherwise",
             [("CMakeLists.txt", r"meter_module\(", "meter_library("),
              ("platform/CMakeLists.txt", r"meter_module\(", "meter_library(")],
             "no meter_module()"),
            ("a link to no module",
             [("CMakeLists.txt", r"^(meter_module\(drawing\s.*DEPS core) widgets\)", r"\1 widgetz)")],
             "drawing links widgetz, which is no module of the build"),
        ]
        for name, edits, message in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                for path, pattern, replacement in edits:
                    full = os.path.join(self.root, path)
                    with open(full, encoding="utf-8") as f:
                        text = f.read()
                    with open(full, "w", encoding="utf-8") as f:
                        f.write(re.sub(pattern, replacement, text, flags=re.M))
                code, out = self.run_check()
                self.assertEqual(code, 2, out)
                self.assertIn(message, out)


if __name__ == "__main__":
    unittest.main()
