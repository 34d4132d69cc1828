#!/usr/bin/env python3
"""Prints which subsystem folders of game/ include which, and the cycles among them.

Each edge is "from -> to  N" with N the number of #include lines of game/<from>/ files naming a
game/<to>/ header, followed by those lines with --files. A folder may include only the folders after it
in ORDER (the order docs/architecture.md gives); the few calls the game's design makes the other way are
listed one by one in UPWARD. With --check, the script exits 1 on any other include against the order, so a
new cycle between the folders fails CI.
"""

import argparse
import pathlib
import re
import sys

# Top first: a folder may include the folders after it, never one before it.
ORDER = ["scenes", "run", "runner", "items", "services", "ui", "effects", "art"]

# The includes against the order that the game's own rules call for, file by file: the runner sets the run
# controller's world speed and collects its coins, a rewarded ad continues the runner's run, the panels call
# a shop button back once the locker has settled and start a run at once after an "auto" reload,
# loading keeps the analytics component alive; the runner tells the track's pieces apart with the run's name test.
UPWARD = {
    ("game/runner/Norrik.cpp", "run/Coin.h"),
    ("game/runner/Norrik.cpp", "run/GameManager.h"),
    ("game/runner/Norrik.cpp", "run/NameHas.h"),
    ("game/runner/RunnerPose.cpp", "run/GameManager.h"),
    ("game/services/AdManager.cpp", "runner/Norrik.h"),
    ("game/ui/UIManager.cpp", "items/ShopButton.h"),
    ("game/ui/UIManager.cpp", "runner/Norrik.h"),
    ("game/ui/LoadingManager.cpp", "services/MixpanelManager.h"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"game/([^/"]+)/([^"]+)"')


def read_edges(root):
    edges = {}
    game = root / "game"
    for path in sorted(game.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        source = path.relative_to(game).parts[0]
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or match.group(1) == source:
                continue
            target = match.group(1)
            edges.setdefault((source, target), []).append(
                (path.relative_to(root).as_posix(), number, f"{match.group(1)}/{match.group(2)}")
            )
    return edges


def find_cycles(edges):
    """Every elementary cycle of the folder graph, each once, starting at its smallest folder."""
    graph = {}
    for source, target in edges:
        graph.setdefault(source, set()).add(target)
    cycles = []

    def walk(start, node, path):
        for nxt in sorted(graph.get(node, ())):
            if nxt == start:
                cycles.append(path + [start])
            elif nxt > start and nxt not in path:
                walk(start, nxt, path + [nxt])

    for start in sorted(graph):
        walk(start, start, [start])
    return cycles


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    parser.add_argument("--files", action="store_true", help="list the include lines behind each edge")
    parser.add_argument("--cycles", action="store_true", help="list every cycle between the folders")
    parser.add_argument("--check", action="store_true", help="fail on a cycle or an edge against the order")
    args = parser.parse_args()

    edges = read_edges(args.root)
    for (source, target), lines in sorted(edges.items()):
        print(f"{source} -> {target}  {len(lines)}")
        if args.files:
            for file, number, header in lines:
                print(f"    {file}:{number} {header}")

    for source, target in sorted(edges):
        if source < target and (target, source) in edges:
            there, back = len(edges[(source, target)]), len(edges[(target, source)])
            print(f"both ways: {source} <-> {target}  {there}/{back}")
    cycles = find_cycles(edges)
    if args.cycles:
        for cycle in cycles:
            print("cycle: " + " -> ".join(cycle))
    print(f"{len(cycles)} cycle(s) between the folders")

    rank = {name: index for index, name in enumerate(ORDER)}
    against = []
    for (source, target), lines in sorted(edges.items()):
        if source not in rank or target not in rank:
            against += [f"{f}:{n} {h}: a folder the order does not name" for f, n, h in lines]
        elif rank[target] <= rank[source]:
            against += [f"{f}:{n} {h}: against the order" for f, n, h in lines if (f, h) not in UPWARD]
    for line in against:
        print("order: " + line)
    if against:
        print("order: " + " > ".join(ORDER) + " (each may include only those after it)")

    if args.check and against:
        print(f"include-graph: {len(against)} include(s) against the order of game/", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
