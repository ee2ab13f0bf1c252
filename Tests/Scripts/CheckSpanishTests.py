#!/usr/bin/env python3
"""scripts/check-spanish on small made-up trees: what it lets pass, and what it reports."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..', 'scripts', 'check-spanish'))

HEADER = ('msgid ""\nmsgstr ""\n"Language: es\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n'
          '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n\n')

# Each case: the source files, the catalogue fragments (without their header), and the pieces of
# the lines the check must print for the texts it misses; no pieces means it passes.
CASES = [
    {
        'name': 'every marked text has its entry',
        'sources': {'Sources/A/a.cpp': 'auto x = l10n::tr("Open");\nauto y = tr("Close");\n'},
        'fragments': {'a.po': 'msgid "Open"\nmsgstr "Abrir"\n\nmsgid "Close"\nmsgstr "Cerrar"\n'},
        'missing': [],
    },
    {
        'name': 'a text with no entry',
        'sources': {'Sources/A/a.cpp': 'auto x = l10n::tr("Open");\nauto y = l10n::tr("Keep on the shelf");\n'},
        'fragments': {'a.po': 'msgid "Open"\nmsgstr "Abrir"\n'},
        'missing': ['Sources/A/a.cpp:2: no Spanish for "Keep on the shelf"'],
    },
    {
        'name': 'an entry without its Spanish form',
        'sources': {'Sources/A/a.hpp': 'auto x = l10n::tr("Open");\n'},
        'fragments': {'a.po': 'msgid "Open"\nmsgstr ""\n'},
        'missing': ['Sources/A/a.hpp:1: no Spanish for "Open"'],
    },
    {
        'name': 'a text in a context is looked up in that context',
        'sources': {'Sources/A/a.cpp': 'auto x = l10n::trIn("shelf", "Open");\n'},
        'fragments': {'a.po': 'msgid "Open"\nmsgstr "Abrir"\n'},
        'missing': ['no Spanish for "Open" (context shelf)'],
    },
    {
        'name': 'a counted text and a text marked for later, in another fragment',
        'sources': {'Sources/A/a.cpp': 'auto x = l10n::trPlural("%lld file", "%lld files", n);\n'
                                       'const char* names[] = {l10n::marked("Calendar")};\n'},
        'fragments': {'a.po': 'msgid "%lld file"\nmsgid_plural "%lld files"\nmsgstr[0] "%lld archivo"\n'
                              'msgstr[1] "%lld archivos"\n',
                      'b.po': 'msgid "Calendar"\nmsgstr "Calendario"\n'},
        'missing': [],
    },
    {
        'name': 'a counted text and a marked one, both missing',
        'sources': {'Sources/A/a.cpp': 'auto x = l10n::trPlural("%lld file", "%lld files", n);\n'
                                       'const char* names[] = {l10n::marked("Calendar")};\n'},
        'fragments': {'a.po': 'msgid "Other"\nmsgstr "Otro"\n'},
        'missing': ['no Spanish for "%lld file"', 'no Spanish for "Calendar"'],
    },
    {
        'name': 'a text that reads the same in Spanish, written out once more',
        'sources': {'Sources/A/a.cpp': 'auto x = l10n::tr("%lld");\nauto s = std::string("not shown");\n'},
        'fragments': {'a.po': 'msgid "%lld"\nmsgstr "%lld"\n'},
        'missing': [],
    },
]


class CheckSpanish(unittest.TestCase):
    def test_cases(self):
        for case in CASES:
            with self.subTest(case['name']), tempfile.TemporaryDirectory() as root:
                for path, text in case['sources'].items():
                    os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                    with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
                        f.write(text)
                os.makedirs(os.path.join(root, 'po', 'es'))
                with open(os.path.join(root, 'po', 'es', '00-header.po'), 'w', encoding='utf-8') as f:
                    f.write(HEADER)
                for name, text in case['fragments'].items():
                    with open(os.path.join(root, 'po', 'es', name), 'w', encoding='utf-8') as f:
                        f.write(text)
                result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
                lines = result.stdout.splitlines()
                if not case['missing']:
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertEqual(len(lines), 1, result.stdout)
                    self.assertIn('check-spanish: all ', lines[0])
                    continue
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertEqual(len(lines), len(case['missing']), result.stdout)
                for piece in case['missing']:
                    self.assertTrue(any(piece in line for line in lines), f'{piece!r} not in {lines}')
                self.assertIn(f'check-spanish: {len(case["missing"])} of ', result.stderr)

    def test_the_tree_itself(self):
        result = subprocess.run([sys.executable, SCRIPT], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == '__main__':
    unittest.main()
