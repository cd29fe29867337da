#!/usr/bin/env bash
# Checks the includes between the libraries (the top folders of the tree); the check
# itself is the Python program below, run by Debian's own Python.
exec /usr/bin/python3 - "$(cd "$(dirname "$0")/.." && pwd)" <<'PYTHON'
# Checks the includes between the libraries (the top folders of the tree):
#   data < core < services (intake, register, entry, output, diagnostics, side) < ui < app
# - no include from a lower layer into a higher one, and among the services only the
#   links their CMakeLists make (SERVICE_LINKS below);
# - no cycle between libraries, by includes or by links in CMake;
# - no QtWidgets below ui/: neither its headers nor Qt6::Widgets;
# - project headers have unique names (includes are by file name).
# tests/ and bench/ may include anything. Exit code 1 and one line per fault when
# something is wrong.
import os
import re
import sys

ROOT = sys.argv[1]
LAYERS = {"data": 0, "core": 1, "ui": 3, "app": 4}
SERVICES = ["intake", "register", "entry", "output", "diagnostics", "side"]
for s in SERVICES:
    LAYERS[s] = 2
FREE = {"tests", "bench"}
# Links among the services (register reads the field checks of entry for the details tab;
# side's transaction import stores answer records through entry's repositories and checks;
# output checks a response with entry's field checks and code tables before writing it;
# side's reports read the request details and list filters of register).
SERVICE_LINKS = {("intake", "register"), ("intake", "side"), ("register", "entry"), ("side", "entry"),
                 ("output", "entry"), ("side", "register")}
SOURCE = re.compile(r"\.(h|hpp|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
LINK = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)

faults = []


def is_build_dir(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def libraries():
    for name in sorted(os.listdir(ROOT)):
        path = os.path.join(ROOT, name)
        if name.startswith(".") or not os.path.isdir(path) or is_build_dir(path):
            continue
        if os.path.exists(os.path.join(path, "CMakeLists.txt")):
            if name not in LAYERS and name not in FREE:
                faults.append(f"{name}/: libreria senza livello in scripts/check-layers.sh")
            yield name


def sources(lib):
    for folder, dirs, files in os.walk(os.path.join(ROOT, lib)):
        dirs[:] = [d for d in dirs if not is_build_dir(os.path.join(folder, d))]
        for f in files:
            if SOURCE.search(f):
                yield os.path.join(folder, f)


def widgets_headers():
    for base in ("/usr/include/x86_64-linux-gnu/qt6/QtWidgets", "/usr/include/qt6/QtWidgets"):
        if os.path.isdir(base):
            return set(os.listdir(base))
    return set()


def allowed(source, target):
    if source == target or source in FREE:
        return True
    if target in FREE:
        return False
    if LAYERS[source] != LAYERS[target]:
        return LAYERS[source] > LAYERS[target]
    return (source, target) in SERVICE_LINKS


def find_cycle(edges):
    state = {}

    def visit(node, path):
        state[node] = 1
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == 1:
                return path + [node, nxt]
            if nxt not in state:
                found = visit(nxt, path + [node])
                if found:
                    return found
        state[node] = 2
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [])
            if found:
                return found[found.index(found[-1]):]
    return None


libs = [lib for lib in libraries()]
known = [lib for lib in libs if lib in LAYERS or lib in FREE]
where = {}  # header name -> library
files = {lib: list(sources(lib)) for lib in known}
for lib in known:
    for path in files[lib]:
        name = os.path.basename(path)
        if name.endswith((".h", ".hpp")):
            if name in where:
                faults.append(f"{os.path.relpath(path, ROOT)}: nome già usato da un altro header ({where[name][1]})")
            else:
                where[name] = (lib, os.path.relpath(path, ROOT))

widgets = widgets_headers()
include_edges = {}
for lib in known:
    for path in files[lib]:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        rel = os.path.relpath(path, ROOT)
        for kind, name in INCLUDE.findall(text):
            base = os.path.basename(name)
            if kind == "<":
                top = name.split("/")[0]
                if lib in LAYERS and LAYERS[lib] < LAYERS["ui"] and (top == "QtWidgets" or (
                        "/" not in name and name in widgets)):
                    faults.append(f"{rel}: include <{name}> di QtWidgets sotto ui/")
                continue
            if base not in where:
                continue  # generated (moc, resources) or not a project file
            target = where[base][0]
            if target != lib:
                include_edges.setdefault(lib, set()).add(target)
                if not allowed(lib, target):
                    faults.append(f"{rel}: include \"{name}\" da {target}/, livello non permesso da {lib}/")

target_lib = {}
link_edges = {}
for lib in known:
    with open(os.path.join(ROOT, lib, "CMakeLists.txt"), encoding="utf-8") as f:
        cmake = f.read()
    for body in LINK.findall(cmake):
        for word in body.split():
            if word == "Qt6::Widgets" and lib in LAYERS and LAYERS[lib] < LAYERS["ui"]:
                faults.append(f"{lib}/CMakeLists.txt: Qt6::Widgets sotto ui/")
            m = re.fullmatch(r"vespo_(\w+)", word)
            if m and m.group(1) in LAYERS and m.group(1) != lib:
                link_edges.setdefault(lib, set()).add(m.group(1))
                if not allowed(lib, m.group(1)):
                    faults.append(f"{lib}/CMakeLists.txt: collega {word}, livello non permesso")

for edges, what in ((include_edges, "include"), (link_edges, "collegamenti CMake")):
    cycle = find_cycle({k: v for k, v in edges.items() if k not in FREE})
    if cycle:
        faults.append(f"ciclo di {what}: " + " -> ".join(cycle))

for fault in faults:
    print(fault, file=sys.stderr)
if faults:
    sys.exit(1)
print(f"livelli: {sum(len(f) for f in files.values())} file in {len(known)} cartelle, nessuna violazione")
PYTHON
