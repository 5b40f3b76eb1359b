#!/usr/bin/env python3
"""Every quoted include under src/ and tools/ stays within its file's layer and those below.

The order is the README's "Layer order" line. A file in a ui/ folder belongs to the ui tier,
above every logic layer; tools/ sit above everything. Logic files (outside ui/) never include
Qt. The build refuses most upward includes already (each library sees only its own headers and
those it links); this test also catches what the compiler cannot: an include of a ui/ folder
from its own layer's logic, and includes not spelled relative to src/.

Run: include_layers_test.py [SOURCE_DIR]   (default: this checkout)
"""

import os
import re
import sys
import tempfile
import unittest

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
QT_HEADER = re.compile(r"^Q[A-Za-z]*(/|$)")


def read_layer_order(readme_text):
    """[[names of rank 0], [names of rank 1], ...] from the README's "Layer order" line."""
    for line in readme_text.splitlines():
        if line.startswith("Layer order"):
            order = line.split(":", 1)[1]
            tiers = []
            for tier in order.split("→"):
                # Each name in backticks: `platform`, `viewers`, `admin`, `ui/` folders.
                tiers.append([n.strip("/") for n in re.findall(r"`([^`]+)`", tier)])
            return tiers
    raise ValueError('README.md has no line starting with "Layer order"')


class Layers:
    def __init__(self, tiers):
        self.rank = {}
        for i, names in enumerate(tiers):
            for name in names:
                self.rank[name] = i
        for needed in ("ui", "tools"):
            if needed not in self.rank:
                raise ValueError(f'the layer order names no "{needed}"')

    def of_file(self, rel):
        """(tier name, rank) of a file given relative to the source dir."""
        parts = rel.split("/")
        if parts[0] == "tools":
            return "tools", self.rank["tools"]
        layer = parts[1]
        if "ui" in parts[2:-1]:
            return f"{layer}/ui", self.rank["ui"]
        return layer, self.rank.get(layer)

    def of_include(self, spelled):
        parts = spelled.split("/")
        if len(parts) < 2 or parts[0] not in self.rank or parts[0] in ("ui", "tools"):
            return None
        if "ui" in parts[1:-1]:
            return f"{parts[0]}/ui", self.rank["ui"]
        return parts[0], self.rank[parts[0]]


def check_tree(source_dir, layers):
    """Messages "path:line: ..." for every include that breaks the layering."""
    problems = []
    for top in ("src", "tools"):
        for dirpath, _dirs, files in os.walk(os.path.join(source_dir, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, source_dir).replace(os.sep, "/")
                problems += check_file(path, rel, layers)
    return problems


def check_file(path, rel, layers):
    problems = []
    own, own_rank = layers.of_file(rel)
    if own_rank is None:
        return [f"{rel}:1: the folder {rel.split('/')[1]} is not in the README's layer order"]
    is_logic = rel.startswith("src/") and "/ui/" not in rel[4:]
    qt_allowed = not is_logic or re.match(r"src/platform/printers/Qt\w*\.cpp$", rel)
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, spelled = match.groups()
            where = f"{rel}:{number}"
            if bracket == "<":
                if QT_HEADER.match(spelled) and not qt_allowed:
                    problems.append(f"{where}: logic outside ui/ includes Qt <{spelled}>")
                continue
            target = layers.of_include(spelled)
            if target is None:
                # Only a tool's own headers, beside it, may be spelled without a layer.
                if rel.startswith("tools/") and "/" not in spelled:
                    continue
                problems.append(f'{where}: "{spelled}" is not spelled relative to src/')
                continue
            name, rank = target
            if rank > own_rank or (is_logic and name.endswith("/ui")):
                problems.append(f'{where}: {own} includes "{spelled}" of {name}, a layer above')
    return problems


def default_source_dir():
    return os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


SOURCE_DIR = default_source_dir()


class TreeTest(unittest.TestCase):
    def test_every_include_keeps_to_its_layer(self):
        with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as f:
            layers = Layers(read_layer_order(f.read()))
        problems = check_tree(SOURCE_DIR, layers)
        self.assertEqual(problems, [], "\n" + "\n".join(problems))


class CheckerTest(unittest.TestCase):
    """The checker itself, on a small tree: what it must catch and what it must let pass."""

    ORDER = "Layer order, lowest first: `platform` → `data` → `app` → `viewers`, `admin` → `ui/` folders → `tools`."

    CASES = [
        # (file, line, expected problem or None)
        ("src/data/Table.cpp", '#include "platform/DosFs.h"', None),
        ("src/data/Table.cpp", '#include "data/Layout.h"', None),
        ("src/data/Table.cpp", '#include "app/Ui.h"', "a layer above"),
        ("src/app/Ui.cpp", '#include "app/ui/Window.h"', "a layer above"),
        ("src/app/ui/Window.cpp", '#include "viewers/ui/Grid.h"', None),
        ("src/app/ui/Window.cpp", "#include <QWidget>", None),
        ("src/app/Start.cpp", "#include <QString>", "includes Qt"),
        ("src/viewers/Grid.cpp", '#include "admin/Lists.h"', None),
        ("src/viewers/Grid.cpp", '#include "../app/Ui.h"', "not spelled relative"),
        ("src/viewers/Grid.cpp", '#include "Grid.h"', "not spelled relative"),
        ("src/viewers/Grid.cpp", '#include "tools/x/Main.h"', "not spelled relative"),
        ("src/viewers/Grid.cpp", "  #  include \"app/ui/Window.h\"", "a layer above"),
        ("src/reports/Lines.cpp", '#include "data/Layout.h"', "not in the README's layer order"),
        ("tools/prog/Main.cpp", '#include "Options.h"', None),
        ("tools/prog/Main.cpp", '#include "app/ui/Window.h"', None),
    ]

    def test_cases(self):
        layers = Layers(read_layer_order(self.ORDER))
        for rel, line, expected in self.CASES:
            with self.subTest(file=rel, line=line), tempfile.TemporaryDirectory() as root:
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path))
                with open(path, "w", encoding="utf-8") as f:
                    f.write("// first line\n" + line + "\n")
                problems = check_tree(root, layers)
                if expected is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(expected, problems[0])
                    self.assertTrue(problems[0].startswith(rel + ":"), problems[0])

    def test_missing_order_line_is_an_error(self):
        with self.assertRaises(ValueError):
            read_layer_order("# no order here\n")


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
