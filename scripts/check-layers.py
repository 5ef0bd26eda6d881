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
  - headers include each other, directly or through a chain of includes;
  - a source reaches, through its includes, a header that includes its own
    header back (the two files depend on each other), unless KNOWN_CYCLES
    lists it; a listed cycle that is gone is a fault too;
  - a model folder's header includes a Qt header, or its library links
    Qt's widgets.
Run from anywhere: scripts/check-layers.py [source root].
"""

import collections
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

# Cycles of includes still to break, each named by its first file. Only
# these may stand; one listed that is gone is a fault too, so that the list
# only shrinks. None is left.
KNOWN_CYCLES: set[str] = set()

LIBRARY_CALL = re.compile(r"tq_library\(\s*(\w+)(.*?)\)\s*$", re.S | re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<(Q[A-Za-z]*|qt[a-z]*)(/[^>]*)?>", re.M)


def shortest_path(includes, start, goal):
    """The shortest chain of includes from start to goal, or None."""
    before = {start: None}
    queue = collections.deque([start])
    while queue:
        node = queue.popleft()
        for header in sorted(includes.get(node, ())):
            if header in before:
                continue
            before[header] = node
            if header == goal:
                chain = [header]
                while before[chain[-1]] is not None:
                    chain.append(before[chain[-1]])
                return chain[::-1]
            queue.append(header)
    return None


def include_cycles(includes):
    """One fault per cycle of includes: per strongly connected group of
    headers, and per source whose own header comes back through a header
    it includes."""
    headers = {rel: {h for h in hs if h in includes and not h.endswith(".cpp")}
               for rel, hs in includes.items() if not rel.endswith(".cpp")}
    # Tarjan's algorithm, iterative: the groups of headers that reach each other.
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    for root in sorted(headers):
        if root in index:
            continue
        work = [(root, iter(sorted(headers[root])))]
        index[root] = low[root] = len(index)
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = len(index)
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(headers[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                if len(group) > 1 or node in headers[node]:
                    groups.append(sorted(group))
    faults = []
    for group in sorted(groups):
        first = group[0]
        if first in headers[first]:
            chain = [first, first]
        else:
            chain = [first] + min((shortest_path(headers, h, first)
                                   for h in sorted(headers[first]) if h in group), key=len)
        faults.append("headers include each other: " + " -> ".join(f"src/{h}" for h in chain))
    for rel in sorted(includes):
        own = rel[: -len(".cpp")] + ".h" if rel.endswith(".cpp") else None
        if own not in headers:
            continue
        back = [chain for header in sorted(includes[rel])
                if header != own and header in headers
                and (chain := shortest_path(headers, header, own)) is not None]
        if back:
            chain = [rel] + min(back, key=len)
            faults.append(f"src/{rel} and its header reach each other: "
                          + " -> ".join(f"src/{h}" for h in chain))
    return faults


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

    cycles = include_cycles(includes)
    named = {cycle.split(" ", 1)[0] for cycle in cycles}
    faults.extend(cycle for cycle in cycles if cycle.split(" ", 1)[0] not in KNOWN_CYCLES)
    faults.extend(f"{first}: listed in KNOWN_CYCLES, but its cycle is gone"
                  for first in sorted(KNOWN_CYCLES - named))

    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
