#!/usr/bin/env python3
"""Tests of .ci/check_names: with the system's word lists and the terms file
CI uses, Italian names a change adds are caught, English ones pass, the
program's own listed names keep their spelling, and the list only shrinks.

  python3 .ci/check_names_test.py
"""
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_loader = importlib.machinery.SourceFileLoader('check_names', os.path.join(HERE, 'check_names'))
_spec = importlib.util.spec_from_loader('check_names', _loader)
check_names = importlib.util.module_from_spec(_spec)
_loader.exec_module(check_names)

VOCABULARY = check_names.read_vocabulary()


def git(cwd, *args):
    subprocess.run(['git', *args], cwd=cwd, check=True, capture_output=True,
                   env={**os.environ, 'GIT_AUTHOR_NAME': 't', 'GIT_AUTHOR_EMAIL': 't@t',
                        'GIT_COMMITTER_NAME': 't', 'GIT_COMMITTER_EMAIL': 't@t'})


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, 'w', encoding='utf-8') as f:
        f.write(text)


class NamesOfAChange(unittest.TestCase):
    def test_italian_names_fail_and_english_ones_pass(self):
        italian = ['m_SogliaBuchi', 'conteggio', 'campionimancanti', 'MotivoMancanza', 'motivo', 'kTentativiTest',
                   'ComandoDaRipetere', 'RitardoComandiMs', 'LimiteSilenzioMs', 'ParoleAbbandono', 'PlateauCorto',
                   'g_TempoMassimo', 'NR_CAMPIONI', 'salvato']
        english = ['m_HoleThreshold', 'sampleCount', 'missingSamples', 'ShortfallCause', 'reason', 'kTestTries',
                   'CommandToRepeat', 'CommandLatenessMs', 'SilenceLimitMs', 'AbandonWords', 'ShortPlateau',
                   'g_EndTime', 'MAX_SAMPLES', 'saved', 'HartFrame2', 'rtsDelayMs', 'ptyPath', 'unstoredText',
                   'readFallbacks', 'x', 'kQZM', 'analysed']
        for name in italian:
            with self.subTest(name=name):
                self.assertTrue(check_names.not_english(name, VOCABULARY))
        for name in english:
            with self.subTest(name=name):
                self.assertEqual(check_names.not_english(name, VOCABULARY), [])

    def test_words_of_a_name(self):
        cases = {
            'm_SogliaBuchi': ['m', 'soglia', 'buchi'],
            'kTentativiTest': ['k', 'tentativi', 'test'],
            'HTTPServer2': ['http', 'server', '2'],
            'NR_CAMPIONI': ['nr', 'campioni'],
            'campionimancanti': ['campionimancanti'],
        }
        for name, words in cases.items():
            with self.subTest(name=name):
                self.assertEqual(check_names.words_of(name), words)


class NamesAgainstTheProgramsList(unittest.TestCase):
    """A work tree whose listed names are the program's own, and a change
    that adds names. No git history is needed."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.dir.name, 'repo')
        os.makedirs(self.root)
        self.names = os.path.join(self.root, 'names.txt')
        write(self.root, 'names.txt', '# the program\'s own\nSegnalaErrore\ngManualeDaTest\n')
        write(self.root, 'src/common/report.h', 'void SegnalaErrore(int gManualeDaTest);\n')
        write(self.root, 'src/valvetests/step.h', '\n'.join([
            '// Italian in a comment: campioni mancanti; and in a text:',
            'const char *kCaption = "Conteggio dei campioni";',
            'struct MotivoMancanza { int motivo; };',
            'struct ShortfallCause { int reason; };',
            'int m_SogliaBuchi = 0;',
            'int conteggio = 0, campionimancanti = 0;',
            'void SegnalaErrore(int gManualeDaTest);',
            'QString text = QStringLiteral("x");',
            '',
        ]))
        write(self.root, 'test/valvetests/conteggio_test.cpp', '#include <QString>\nint sampleCount = 0;\n')

    def tearDown(self):
        self.dir.cleanup()

    def run_script(self):
        return subprocess.run([sys.executable, os.path.join(HERE, 'check_names'), '--root', self.root,
                               '--names', self.names], capture_output=True, text=True)

    def test_added_italian_names_are_caught_with_where_they_are(self):
        found, stale, _ = check_names.check(self.root, check_names.read_program_names(self.names), VOCABULARY)
        where = {name: place for name, place, _ in found}
        self.assertEqual(where, {
            'MotivoMancanza': 'src/valvetests/step.h:3',
            'motivo': 'src/valvetests/step.h:3',
            'm_SogliaBuchi': 'src/valvetests/step.h:5',
            'conteggio': 'src/valvetests/step.h:6',
            'campionimancanti': 'src/valvetests/step.h:6',
            'conteggio_test': 'test/valvetests/conteggio_test.cpp (file name)',
        })
        self.assertEqual(stale, [])

    def test_the_script_fails_on_a_change_and_passes_without_it(self):
        run = self.run_script()
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertIn('MotivoMancanza  (src/valvetests/step.h:3; not English: motivo, mancanza)', run.stdout)
        os.remove(os.path.join(self.root, 'src/valvetests/step.h'))
        os.remove(os.path.join(self.root, 'test/valvetests/conteggio_test.cpp'))
        run = self.run_script()
        self.assertEqual(run.returncode, 0, run.stdout)

    def test_a_listed_name_no_longer_in_the_code_fails_until_deleted_from_the_list(self):
        os.remove(os.path.join(self.root, 'src/valvetests/step.h'))
        os.remove(os.path.join(self.root, 'test/valvetests/conteggio_test.cpp'))
        # gManualeDaTest renamed to English: the listed name is stale, so it
        # could come back in Italian unless the list drops it.
        write(self.root, 'src/common/report.h', 'void SegnalaErrore(int gManualFromTest);\n')
        run = self.run_script()
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertIn('no longer hold', run.stdout)
        self.assertIn('  gManualeDaTest', run.stdout)
        write(self.root, 'names.txt', 'SegnalaErrore\n')
        run = self.run_script()
        self.assertEqual(run.returncode, 0, run.stdout)
        # Once deleted, the Italian name is caught if it comes back.
        write(self.root, 'src/common/report.h', 'void SegnalaErrore(int gManualeDaTest);\n')
        run = self.run_script()
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertIn('gManualeDaTest  (src/common/report.h:1; not English: manuale)', run.stdout)

    def test_the_committed_list_is_what_the_check_reads_and_holds_no_english_name(self):
        listed = check_names.read_program_names()
        self.assertTrue(listed)
        english = sorted(n for n in listed if not check_names.not_english(n, VOCABULARY))
        self.assertEqual(english, [])


if __name__ == '__main__':
    unittest.main()
