#!/usr/bin/env python3
"""Fails when a source includes a header of a module above it.

The layer list is the build's own: each module's CMake target and the targets it
links (the DEPS of its meter_module() call; for app/, the links of the runner's
library appshell). A module may include its own headers and those of every module
it links, directly or through another. Headers are included by their path from the
repository root ("core/BTDevice.h") or from platform/ ("engine/Node.h"), so the
first folder of an include names its module.

    python3 scripts/check-layers.py              prints each upward include, exits 1 if any
    python3 scripts/check-layers.py --list       prints the layer list as the build gives it
    python3 scripts/check-layers.py --root DIR   checks the tree at DIR (default: this one)

A fault in the list itself (a cycle of DEPS, a module folder that is missing) also
exits 1; a build description the script cannot read exits 2.
"""
import argparse
import os
import re
import sys

# The runner's folder: not a meter_module() (main.cpp stays out of its library), its
# library is the one static library its CMakeLists.txt adds.
RUNNER_FOLDER = "app"
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
COMMAND = re.compile(r"\b(\w+)\s*\(([^()]*)\)")
SOURCES = (".h", ".hpp", ".cpp", ".cc")
LIBRARY_KINDS = {"STATIC", "SHARED", "OBJECT", "INTERFACE"}
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}


class BuildError(Exception):
    pass


def commands(path):
    """The (name, arguments) of each command in a CMake file, comments left out."""
    with open(path, encoding="utf-8") as f:
        text = "\n".join(line.split("#", 1)[0] for line in f)
    return [(m.group(1), m.group(2).split()) for m in COMMAND.finditer(text)]


def cmake_files(root):
    """The root CMakeLists.txt and those it reaches through add_subdirectory()."""
    order, pending = [], [""]
    while pending:
        folder = pending.pop(0)
        path = os.path.join(root, folder, "CMakeLists.txt")
        if not os.path.isfile(path):
            continue
        order.append((folder, path))
        for name, args in commands(path):
            if name == "add_subdirectory" and args:
                pending.append(os.path.normpath(os.path.join(folder, args[0])))
    return order


def include_root(folder):
    return os.path.basename(folder) if folder.startswith("platform/") else folder


def read_modules(root):
    """Target name -> (module folder, the targets it links)."""
    modules = {}
    for folder, path in cmake_files(root):
        calls = commands(path)
        for name, args in calls:
            if name == "meter_module":
                if "DIR" not in args or args.index("DIR") + 1 >= len(args):
                    raise BuildError(f"{path}: meter_module({' '.join(args)}) names no DIR")
                deps = args[args.index("DEPS") + 1:] if "DEPS" in args else []
                modules[args[0]] = (args[args.index("DIR") + 1], deps)
        if folder == RUNNER_FOLDER:
            libraries = [a[0] for n, a in calls if n == "add_library" and len(a) > 1 and a[1] in LIBRARY_KINDS]
            if len(libraries) != 1:
                raise BuildError(f"{path}: expected one library of the runner, found {libraries}")
            deps = [d for n, a in calls if n == "target_link_libraries" and a and a[0] == libraries[0]
                    for d in a[1:] if d not in LINK_KEYWORDS]
            modules[libraries[0]] = (RUNNER_FOLDER, deps)
    if not any(folder != RUNNER_FOLDER for folder, _ in modules.values()):
        raise BuildError("no meter_module() found in the CMake files")
    # Packages are linked by their imported names (PkgConfig::CAIRO); a plain name
    # that is no module is a module this script failed to read.
    for target, (folder, deps) in modules.items():
        for dep in deps:
            if "::" not in dep and dep not in modules:
                raise BuildError(f"{folder} links {dep}, which is no module of the build")
    return modules


def layers(modules):
    """Module folder -> the include roots it may use (its own included), and the faults
    of the list itself. Links to packages are not layers."""
    faults = []

    def below(target, path):
        found = set()
        for dep in modules[target][1]:
            if dep not in modules:
                continue
            if dep in path:
                cycle = " -> ".join(path[path.index(dep):] + [dep])
                faults.append(f"CMake DEPS form a cycle: {cycle}")
                continue
            found |= {dep} | below(dep, path + [dep])
        return found

    result = {}
    for target, (folder, _) in modules.items():
        result[folder] = {include_root(folder)} | {include_root(modules[d][0]) for d in below(target, [target])}
    return result, sorted(set(faults))


def module_of(path, folders):
    for folder in sorted(folders, key=len, reverse=True):
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def upward_includes(root, allowed):
    # Include roots that name a module (anything else, such as <vector> or
    # "rapidjson/...", is a system or package header and is not checked).
    module_roots = {include_root(folder) for folder in allowed}
    faults = []
    for folder in sorted(allowed):
        base = os.path.join(root, folder)
        if not os.path.isdir(base):
            faults.append(f"{folder}: the module's folder is missing")
            continue
        for dirpath, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                if module_of(rel, allowed) != folder:
                    continue  # a module nested in this folder is checked on its own
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or "/" not in m.group(1):
                            continue
                        first = m.group(1).split("/")[0]
                        if first in module_roots and first not in allowed[folder]:
                            faults.append(f"{rel}:{number}: includes {m.group(1)} from a layer above")
    return faults


def main():
    parser = argparse.ArgumentParser(description="Fails on an include of a module above the including one.")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("--list", action="store_true", help="print the layer list and exit")
    options = parser.parse_args()
    try:
        modules = read_modules(options.root)
        allowed, faults = layers(modules)
    except (BuildError, OSError) as e:
        print(f"check-layers: {e}")
        return 2
    if options.list:
        # Bottom to top: each module, the modules it links, and all it may include.
        links = {folder: [d for d in deps if d in modules] for folder, deps in modules.values()}
        for folder in sorted(allowed, key=lambda f: (len(allowed[f]), f)):
            uses = sorted(allowed[folder] - {include_root(folder)})
            print(f"{folder} (links {' '.join(links[folder]) or 'no module'}): may include "
                  f"{' '.join(uses) or 'none but its own'}")
        return 0
    faults += upward_includes(options.root, allowed)
    for fault in faults:
        print(fault)
    if faults:
        print(f"check-layers: {len(faults)} fault(s)")
        return 1
    print("check-layers: every include stays within its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
