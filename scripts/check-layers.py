#!/usr/bin/env python3
"""The layer order of src/, checked against the build and the sources.

The table below is the one statement of the floors: each folder under src/
holds one library (tq_<name>, declared with tq_library in its CMakeLists.txt)
on a floor; a widget folder may show Qt in its headers, a model folder may
not. Fails (exit 1, one line per fault) when
  - a folder declares no library or more than one, or one the table lacks;
  - a library links one on its own floor or above;
  - a source includes a header of a library its own does not link
    (a layer crossed upward, or sideways past the build's graph);
  - two files include each other;
  - a model folder's header includes a Qt header, or its library links
    Qt's widgets.
Run from anywhere: scripts/check-layers.py [source root].
"""

import pathlib
import re
import sys

# folder (under src/), library name, floor, widgets
LAYERS = [
    ("platform", "platform", 0, False),
    ("text", "text", 1, False),
    ("platform/gfx", "gfx", 1, False),
    ("numbers", "numbers", 2, False),
    ("bar_listing", "bar_listing", 2, False),
    ("resources", "resources", 3, False),
    ("settings", "settings", 3, False),
    ("catalogue", "catalogue", 4, False),
    ("update", "update", 4, False),
    ("controls", "controls", 4, True),
    ("engine", "engine", 5, False),
    ("suggest", "suggest", 5, False),
    ("settings_dialog", "settings_dialog", 5, True),
    ("formula/nodes", "formula_nodes", 6, False),
    ("formula/tree", "formula_tree", 7, False),
    ("formula/document", "formula_document", 8, False),
    ("formula/window", "formula_window", 9, False),
    ("formula/window_ui", "formula_window_ui", 10, True),
    ("units", "units", 10, False),
    ("bars", "bars", 10, False),
    ("suggest_ui", "suggest_ui", 11, True),
    ("result_tip", "result_tip", 11, True),
    ("units_ui", "units_ui", 11, True),
    ("bars_ui", "bars_ui", 11, True),
    ("shell", "shell", 12, True),
]

LIBRARY_CALL = re.compile(r"tq_library\(\s*(\w+)(.*?)\)\s*$", re.S | re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<(Q[A-Za-z]*|qt[a-z]*)(/[^>]*)?>", re.M)


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    src = root / "src"
    faults = []
    by_folder = {folder: (lib, floor, widgets) for folder, lib, floor, widgets in LAYERS}
    by_library = {lib: (folder, floor, widgets) for folder, lib, floor, widgets in LAYERS}

    # The build's graph, from the folders' CMakeLists.txt.
    links = {}
    for cmake in sorted(src.rglob("CMakeLists.txt")):
        folder = cmake.parent.relative_to(src).as_posix()
        text = re.sub(r"#.*", "", cmake.read_text())
        calls = LIBRARY_CALL.findall(text)
        if not calls:
            continue
        if len(calls) > 1:
            faults.append(f"src/{folder}: {len(calls)} libraries in one folder")
        for name, body in calls:
            if by_folder.get(folder, (None,))[0] != name:
                faults.append(f"src/{folder}: library tq_{name} is not the table's for this folder")
                continue
            deps = re.findall(r"\b(tq_\w+|Qt6::\w+)", body)
            links[name] = [d[3:] for d in deps if d.startswith("tq_")]
            if "Qt6::Widgets" in deps and not by_library[name][2]:
                faults.append(f"tq_{name}: a model library links Qt6::Widgets")
    for folder, (lib, _, _) in by_folder.items():
        if lib not in links:
            faults.append(f"src/{folder}: no library tq_{lib} declared")

    for lib, deps in links.items():
        floor = by_library[lib][1]
        for dep in deps:
            if dep not in by_library:
                faults.append(f"tq_{lib} links tq_{dep}, which the table lacks")
            elif by_library[dep][1] >= floor:
                faults.append(
                    f"tq_{lib} (floor {floor}) links tq_{dep} (floor {by_library[dep][1]}): "
                    "a layer crossed upward")

    def reach(lib, seen=None):
        seen = set() if seen is None else seen
        for dep in links.get(lib, []):
            if dep not in seen:
                seen.add(dep)
                reach(dep, seen)
        return seen

    reachable = {lib: reach(lib) | {lib} for lib in links}

    def library_of(path: str):
        folder = pathlib.PurePosixPath(path).parent.as_posix()
        while folder not in by_folder:
            if folder in ("", "."):
                return None
            folder = pathlib.PurePosixPath(folder).parent.as_posix()
        return by_folder[folder][0]

    sources = sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp", ".inc"))
    includes = {}
    for path in sources:
        rel = path.relative_to(src).as_posix()
        text = path.read_text(errors="replace")
        includes[rel] = set(INCLUDE.findall(text))
        lib = library_of(rel)
        if lib is None:
            continue  # the program's main, above every library
        _, floor, widgets = by_library[lib]
        for header in includes[rel]:
            target = library_of(header)
            if target is None or target in reachable.get(lib, {lib}):
                continue
            target_floor = by_library[target][1]
            how = "a layer crossed upward" if target_floor >= floor else "a library not linked"
            faults.append(f"src/{rel} (tq_{lib}, floor {floor}) includes {header} "
                          f"(tq_{target}, floor {target_floor}): {how}")
        if not widgets and path.suffix == ".h":
            for qt in QT_INCLUDE.findall(text):
                faults.append(f"src/{rel}: a model folder's header includes <{''.join(qt)}>")

    for rel, headers in includes.items():
        for header in headers:
            if header > rel and rel in includes.get(header, ()):
                faults.append(f"src/{rel} and src/{header} include each other")

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
