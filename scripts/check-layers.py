#!/usr/bin/env python3
"""Fails when a source includes a header of a module above it.

Each module may include its own headers and those of the modules it stands on
(the layer list in the README, the DEPS of its CMake target). Headers are
included by their path from the repository root ("core/BTDevice.h") or from
platform/ ("engine/Node.h"), so the first folder of an include names its module.

    python3 scripts/check-layers.py        prints each upward include, exits 1 if any
"""
import os
import re
import sys

# Module folder -> the include roots it may use (its own included), transitively.
LAYERS = {
    "platform/bridge": {"bridge"},
    "platform/engine": {"engine"},
    "platform/xlsx": {"xlsx"},
    "platform/host": {"host", "bridge", "engine"},
    "platform/sim": {"sim", "host", "bridge", "engine"},
    "platform/view": {"view"},
    "core": {"core", "engine", "bridge"},
    "widgets": {"widgets", "core", "engine", "bridge"},
    "models": {"models", "widgets", "core", "engine", "bridge"},
    "report": {"report", "widgets", "core", "engine", "bridge", "xlsx"},
    "drawing": {"drawing", "widgets", "core", "engine", "bridge"},
    "spreadsheet": {"spreadsheet", "report", "widgets", "core", "engine", "bridge", "xlsx"},
    "screens": {"screens", "models", "report", "spreadsheet", "drawing", "widgets", "core",
                "engine", "bridge", "xlsx"},
    "app": {"app", "screens", "models", "report", "spreadsheet", "drawing", "widgets", "core",
            "engine", "bridge", "xlsx", "host", "sim", "view"},
}
# Include roots that name a module (anything else, such as <vector> or "rapidjson/...", is
# a system or package header and is not checked).
MODULE_ROOTS = {os.path.basename(m) if m.startswith("platform/") else m for m in LAYERS}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".h", ".hpp", ".cpp", ".cc")


def module_of(path):
    for folder in sorted(LAYERS, key=len, reverse=True):
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = []
    for folder in LAYERS:
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for name in files:
                if not name.endswith(SOURCES):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root)
                allowed = LAYERS[module_of(rel)]
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        first = m.group(1).split("/")[0]
                        if "/" in m.group(1) and first in MODULE_ROOTS and first not in allowed:
                            faults.append(f"{rel}:{number}: includes {m.group(1)} from a layer above")
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} upward include(s)")
        return 1
    print("check-layers: every include stays within its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
