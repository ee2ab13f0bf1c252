#!/usr/bin/env python3
"""scripts/check-layers on small made-up trees: what it lets pass, and what it reports."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', 'scripts', 'check-layers'))

# Each case: the files of the tree (path -> text), the libraries (name -> folder, links), and the
# lines the check must print, each as a piece of the line; no lines means it passes.
CASES = [
    {
        'name': 'a higher folder includes a lower one',
        'files': {
            'Sources/CorvaneApp/Views/Card.hpp': '#pragma once\n',
            'Sources/CorvaneApp/Widgets/Shelf/Tile.cpp': '#include <vector>\n#include "CorvaneApp/Views/Card.hpp"\n',
        },
        'libraries': {'Views': ('Sources/CorvaneApp/Views', []),
                      'Shelf': ('Sources/CorvaneApp/Widgets/Shelf', ['Views'])},
        'reports': [],
    },
    {
        'name': 'a lower folder includes a higher one',
        'files': {
            'Sources/CorvaneApp/Views/Card.cpp': '#include "CorvaneApp/Widgets/Shelf/Tile.hpp"\n',
            'Sources/CorvaneApp/Widgets/Shelf/Tile.hpp': '#pragma once\n',
        },
        'libraries': {'Views': ('Sources/CorvaneApp/Views', ['Shelf']),
                      'Shelf': ('Sources/CorvaneApp/Widgets/Shelf', [])},
        'reports': ['Sources/CorvaneApp/Views/Card.cpp: includes "CorvaneApp/Widgets/Shelf/Tile.hpp" of a higher folder'],
    },
    {
        'name': 'a header of ours in angle brackets is checked as well',
        'files': {
            'Sources/CorvaneApp/Views/Card.cpp': '#include <CorvaneApp/Widgets/Shelf/Tile.hpp>\n',
            'Sources/CorvaneApp/Widgets/Shelf/Tile.hpp': '#pragma once\n',
        },
        'libraries': {'Views': ('Sources/CorvaneApp/Views', ['Shelf']),
                      'Shelf': ('Sources/CorvaneApp/Widgets/Shelf', [])},
        'reports': ['Sources/CorvaneApp/Views/Card.cpp: includes "CorvaneApp/Widgets/Shelf/Tile.hpp" of a higher folder'],
    },
    {
        'name': 'a header of a library not linked',
        'files': {
            'Sources/Lib/One/a.cpp': '#include "Lib/Two/b.hpp"\n',
            'Sources/Lib/Two/b.hpp': '#pragma once\n',
        },
        'libraries': {'One': ('Sources/Lib/One', []), 'Two': ('Sources/Lib/Two', [])},
        'reports': ['Sources/Lib/One/a.cpp: includes "Lib/Two/b.hpp" of Two, which One does not link'],
    },
    {
        'name': 'two folders side by side include each other through their subfolders',
        'files': {
            'Sources/Lib/A/One/a.cpp': '#include "Lib/B/b.hpp"\n',
            'Sources/Lib/B/b.hpp': '#pragma once\n',
            'Sources/Lib/B/b.cpp': '#include "Lib/A/Two/c.hpp"\n',
            'Sources/Lib/A/Two/c.hpp': '#pragma once\n',
        },
        'libraries': {'One': ('Sources/Lib/A/One', ['B']), 'B': ('Sources/Lib/B', ['Two']),
                      'Two': ('Sources/Lib/A/Two', [])},
        'reports': ['folders include each other in a circle (Sources/Lib/A/, Sources/Lib/B/): '
                    'Sources/Lib/A/One/a.cpp includes "Lib/B/b.hpp"; Sources/Lib/B/b.cpp includes "Lib/A/Two/c.hpp"'],
    },
    {
        'name': 'a folder and the folder inside it include each other',
        'files': {
            'Sources/Lib/Outer/o.cpp': '#include "Lib/Outer/Inner/i.hpp"\n',
            'Sources/Lib/Outer/o2.hpp': '#pragma once\n',
            'Sources/Lib/Outer/Inner/i.hpp': '#pragma once\n',
            'Sources/Lib/Outer/Inner/i.cpp': '#include "Lib/Outer/o2.hpp"\n',
        },
        # Two libraries in the outer folder, so that no library links round in a loop.
        'libraries': {'OuterA': ('Sources/Lib/Outer', ['Inner']), 'OuterB': ('Sources/Lib/Outer', []),
                      'Inner': ('Sources/Lib/Outer/Inner', ['OuterB'])},
        'reports': ['folders include each other in a circle (Sources/Lib/Outer/, Sources/Lib/Outer/Inner/): '
                    'Sources/Lib/Outer/o.cpp includes "Lib/Outer/Inner/i.hpp"; '
                    'Sources/Lib/Outer/Inner/i.cpp includes "Lib/Outer/o2.hpp"'],
    },
    {
        'name': 'libraries that link each other round',
        'files': {'Sources/Lib/One/a.hpp': '#pragma once\n', 'Sources/Lib/Two/b.hpp': '#pragma once\n'},
        'libraries': {'One': ('Sources/Lib/One', ['Two']), 'Two': ('Sources/Lib/Two', ['One'])},
        'reports': ['libraries link each other in a loop (One, Two): One -> Two -> One'],
    },
]


def run_check(case, home):
    for path, text in case['files'].items():
        os.makedirs(os.path.join(home, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(home, path), 'w', encoding='utf-8') as file:
            file.write(text)
    os.makedirs(os.path.join(home, 'build'))
    layers = {name: {'folder': os.path.join(home, folder), 'links': links}
              for name, (folder, links) in case['libraries'].items()}
    with open(os.path.join(home, 'build', 'corvane-layers.json'), 'w', encoding='utf-8') as file:
        json.dump(layers, file)
    return subprocess.run([sys.executable, SCRIPT, '--root', home, os.path.join(home, 'build')],
                          capture_output=True, text=True, check=False)


class CheckLayersTests(unittest.TestCase):
    def test_cases(self):
        for case in CASES:
            with self.subTest(case['name']), tempfile.TemporaryDirectory() as home:
                result = run_check(case, home)
                lines = result.stderr.splitlines()
                if not case['reports']:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(lines, [])
                    continue
                self.assertEqual(result.returncode, 1, result.stderr)
                # Every report once, and nothing else beside the closing count.
                self.assertEqual(lines[:-1], case['reports'])
                self.assertIn(f'check-layers: {len(case["reports"])} ', lines[-1])


if __name__ == '__main__':
    unittest.main()
