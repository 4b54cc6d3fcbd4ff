#!/usr/bin/env python3
"""Keeps the client's dependencies pointing one way.

Layers, from the bottom:
  core      common/, text/, board/proto, board/model, room/signal
  shell     shell/
  channels  rt/, board/sync
  frame     app/frame, app/api, app/bridge, app/ui, app/automation
  features  day/, app/signin, room/, activities/, the board's screens (board/engine, …)
  root      the composition root: the files directly in app/ (main, the window and its session,
            the route-to-screen table)

A file may include headers of its own layer and the layers below it; a library may link only
libraries of its own layer and below. The local school (devserver/) builds on core only. Tests,
test support, tools and benchmarks may use anything. Run with the repository's root as argument;
prints each violation and exits 1 when there is one.
"""
import os
import re
import sys

LAYERS = ["core", "shell", "channels", "frame", "features", "root"]

# Longest prefix wins.
FOLDER_LAYERS = {
    "common": "core",
    "text": "core",
    "board/proto": "core",
    "board/model": "core",
    "room/signal": "core",
    "shell": "shell",
    "rt": "channels",
    "board/sync": "channels",
    "app/frame": "frame",
    "app/api": "frame",
    "app/bridge": "frame",
    "app/ui": "frame",
    "app/automation": "frame",
    "app/signin": "features",
    "day": "features",
    "room": "features",
    "activities": "features",
    "board": "features",
    "app": "root",
    "devserver": "devserver",
}

# What the local school may build on besides itself.
DEVSERVER_MAY_USE = {"core"}

FREE_FOLDERS = ("tests", "tools", "bench", "cmake", "build")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    """The layer of a repository path (a file or a folder), or None when it has none."""
    path = path.replace(os.sep, "/")
    best = None
    for prefix, layer in FOLDER_LAYERS.items():
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best[0]):
                best = (prefix, layer)
    return best[1] if best else None


def is_free(path):
    parts = path.replace(os.sep, "/").split("/")
    if parts[0] in FREE_FOLDERS:
        return True
    # Test code and test support beside a module may reach anything it needs.
    name = parts[-1]
    return (name.endswith("_test.cpp") or name.endswith("_test.h") or "testing" in parts[:-1]
            or name.endswith("_test_fixture.h") or name.endswith("_fuzz.cpp"))


def allowed(user, used):
    if user is None or used is None:
        return True
    if user == "devserver":
        return used in DEVSERVER_MAY_USE or used == "devserver"
    if used == "devserver":
        return False
    return LAYERS.index(used) <= LAYERS.index(user)


def check_includes(root):
    problems = []
    for folder, _, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        if rel_folder.split(os.sep)[0] in FREE_FOLDERS + (".git", "node_modules"):
            continue
        for name in files:
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            rel = os.path.normpath(os.path.join(rel_folder, name))
            if is_free(rel):
                continue
            user = layer_of(rel)
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                if "/" not in included or not os.path.exists(os.path.join(root, included)):
                    continue  # generated or local headers
                used = layer_of(included)
                if not allowed(user, used):
                    problems.append(f"{rel}: includes {included} ({user} may not use {used})")
    return problems


TARGET_DEF = re.compile(r'\b(?:velinora_library|qt_add_qml_module|add_library)\s*\(\s*([A-Za-z0-9_]+)')
LINKS = re.compile(r'\b(velinora_library|target_link_libraries)\s*\(\s*([A-Za-z0-9_]+)(.*?)\)', re.S)


def check_links(root):
    """Libraries link only libraries of their own layer and below (test libraries excepted)."""
    target_layer = {}
    lists = []
    for folder, _, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root)
        if rel_folder.split(os.sep)[0] in (".git", "node_modules", "build"):
            continue
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(folder, "CMakeLists.txt")
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        lists.append((rel_folder, text))
        for target in TARGET_DEF.findall(text):
            target_layer[target] = layer_of(rel_folder)
    problems = []
    for rel_folder, text in lists:
        if is_free(rel_folder + "/x"):
            continue
        for kind, target, body in LINKS.findall(text):
            if target not in target_layer or "testing" in target or target.endswith("_test"):
                continue
            if kind == "velinora_library":
                m = re.search(r"\bLIBS\b(.*)", body, re.S)
                body = m.group(1) if m else ""
            for dep in re.findall(r"\b(vl_[A-Za-z0-9_]+)", body):
                if "testing" in dep or dep.endswith("plugin"):
                    continue
                user, used = target_layer[target], target_layer.get(dep)
                if not allowed(user, used):
                    problems.append(f"{rel_folder}/CMakeLists.txt: {target} links {dep} ({user} may not use {used})")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    problems = check_includes(root) + check_links(root)
    for p in problems:
        print(p)
    if problems:
        print(f"layers: {len(problems)} dependencies point the wrong way")
        return 1
    print("layers: every dependency points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
