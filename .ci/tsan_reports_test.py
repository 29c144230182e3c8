#!/usr/bin/env python3
"""Tests of .ci/tsan_reports: a report counts when any frame of either of
its accesses' stacks is the program's source, whatever library its top frame is in, and
only an entry naming the exact top of one of its stacks lets it through.

  python3 .ci/tsan_reports_test.py
"""
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_loader = importlib.machinery.SourceFileLoader('tsan_reports', os.path.join(HERE, 'tsan_reports'))
_spec = importlib.util.spec_from_loader('tsan_reports', _loader)
tsan = importlib.util.module_from_spec(_spec)
_loader.exec_module(tsan)

ROOT = '/tree'


def report(first, second, kind='data race', started=None):
    """A report with two stacks of (function, file) frames, as the
    sanitizer prints it, and the stack that started its thread."""
    def frames(stack):
        return [f'    #{i} {fn} {path} (prog+0x{i:x})' for i, (fn, path) in enumerate(stack)]
    origin = ['  Thread T2 \'Thread (pooled)\' (tid=9, running) created by main thread at:', *frames(started),
              ''] if started else []
    return '\n'.join(['==================', f'WARNING: ThreadSanitizer: {kind} (pid=1)',
                      '  Write of size 8 at 0x7b04 by thread T2:', *frames(first), '',
                      '  Previous read of size 8 at 0x7b04 by main thread:', *frames(second), '', *origin,
                      f'SUMMARY: ThreadSanitizer: {kind} {first[0][1]} in {first[0][0]}',
                      '=================='])


QT = ('QSerialPort::write(char const*, long long)', '<null>')
QT2 = ('QIODevice::read(char*, long long)', '<null>')
GLIB = ('g_main_context_iteration', '<null>')
POLL = ('GraphPollThread::run()', '/tree/src/graphs/graph_poll_thread.cpp:219')
LEND = ('LendPort(QSerialPort*)', '/tree/src/platform/port_library.cpp:88')
SANITIZER = ('memcpy', '../../../../src/libsanitizer/tsan/tsan_interceptors.cpp:827')
START = ('pthread_create', '../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001')
TEST = ('GraphPollCommands_Test::TestBody()', '/tree/test/graphs/ui/graph_poll_stop_test.cpp:40')


class WhichReportsCount(unittest.TestCase):
    def test_a_table_of_reports(self):
        cases = [
            ('Qt on top, the program below in both stacks', [QT, POLL], [QT2, LEND], 1),
            ('Qt on top, the program below in one stack', [QT, QT2], [QT2, LEND], 1),
            ('the program on top', [POLL], [LEND], 1),
            ('Qt and glib alone', [QT, GLIB], [QT2, GLIB], 0),
            ('the sanitizer\'s own sources are not the program\'s', [SANITIZER, QT], [QT2], 0),
            ('a test\'s frame alone is not the program\'s code', [QT, TEST], [QT2], 0),
            ('Qt alone in both accesses, on a thread the program started', [QT, QT2], [QT2], 0, [START, LEND]),
            ('the program in an access, on a thread it started', [QT, POLL], [QT2], 1, [START, LEND]),
        ]
        for name, first, second, count, *started in cases:
            with self.subTest(name):
                found = tsan.counted(report(first, second, started=started[0] if started else None), [], ROOT)
                self.assertEqual(len(found), count)

    def test_every_report_of_a_log_is_judged(self):
        log = '\n'.join(['some test output', report([QT, GLIB], [QT2]), 'more output',
                         report([QT, POLL], [QT2]), report([POLL], [LEND], 'lock-order-inversion (potential deadlock)')])
        self.assertEqual(len(tsan.reports(log)), 3)
        self.assertEqual(len(tsan.counted(log, [], ROOT)), 2)


class Suppressions(unittest.TestCase):
    def test_only_the_exact_top_of_a_stack_is_let_through(self):
        log = report([QT, POLL], [QT2, LEND])
        cases = [
            ('the exact top of the first stack', [QT[0], POLL[0]], 0),
            ('the exact top of the second stack', [QT2[0]], 0),
            ('a frame below the top', [POLL[0]], 1),
            ('the right frames in another order', [POLL[0], QT[0]], 1),
            ('more frames than the stack has', [QT[0], POLL[0], 'main'], 1),
        ]
        for name, frames, count in cases:
            with self.subTest(name):
                self.assertEqual(len(tsan.counted(log, [('a reason', frames)], ROOT)), count)

    def test_an_entry_that_names_a_thread_lets_through_only_that_threads_stack(self):
        # Qt's pooled thread frees, in a function its library does not
        # name, what the window's thread allocated through the program.
        pooled = [('operator delete(void*, unsigned long)', '../../../../src/libsanitizer/tsan/tsan_new_delete.cpp:150'),
                  ('<null>', '<null>')]
        log = report(pooled, [QT2, LEND], started=[START, LEND]).replace(
            '#1 <null> <null> (prog+0x1)', '#1 <null> <null> (libQt6Gui.so.6+0x533fed)')
        entry = ['operator delete(void*, unsigned long)', '<null> (libQt6Gui.so.6)']
        cases = [
            ('the stack on the named thread', 'Thread (pooled)', entry, 0),
            ('another thread\'s name', 'graph polls', entry, 1),
            ('another library\'s unnamed function', 'Thread (pooled)', [entry[0], '<null> (libQt6Core.so.6)'], 1),
        ]
        for name, thread, frames, count in cases:
            with self.subTest(name):
                self.assertEqual(len(tsan.counted(log, [('a reason', frames, thread)], ROOT)), count)

    def test_the_file_needs_a_reason_and_an_end_for_each_entry(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, 's.supp')
            with open(path, 'w') as f:
                f.write('# comment\nreason: Qt deletes it by a posted event\nstack: QObject::deleteLater()\n'
                        'stack: QCoreApplication::sendPostedEvents(QObject*, int)\nend\n')
            self.assertEqual(tsan.read_suppressions(path),
                             [('Qt deletes it by a posted event',
                               ['QObject::deleteLater()', 'QCoreApplication::sendPostedEvents(QObject*, int)'], None)])
            for bad in ('stack: f\nend\n', 'reason: r\nstack: f\n', 'reason: r\nframe: f\nend\n'):
                with self.subTest(bad=bad):
                    with open(path, 'w') as f:
                        f.write(bad)
                    with self.assertRaises(ValueError):
                        tsan.read_suppressions(path)

    def test_the_committed_file_reads(self):
        tsan.read_suppressions(tsan.SUPPRESSIONS)


class TheScript(unittest.TestCase):
    def test_exit_code_and_the_report_printed_whole(self):
        with tempfile.TemporaryDirectory() as d:
            log = os.path.join(d, 'log')
            own = [QT, (POLL[0], os.path.join(tsan.ROOT, 'src/graphs/graph_poll_thread.cpp:219'))]
            with open(log, 'w') as f:
                f.write(report([QT, GLIB], [QT2]) + '\n' + report(own, [QT2]))
            run = subprocess.run([sys.executable, os.path.join(HERE, 'tsan_reports'), log], capture_output=True,
                                 text=True)
            self.assertEqual(run.returncode, 1, run.stdout)
            self.assertIn('1 of 2 reports', run.stdout)
            self.assertIn('GraphPollThread::run()', run.stdout)
            with open(log, 'w') as f:
                f.write(report([QT, GLIB], [QT2]))
            run = subprocess.run([sys.executable, os.path.join(HERE, 'tsan_reports'), log], capture_output=True,
                                 text=True)
            self.assertEqual(run.returncode, 0, run.stdout)


if __name__ == '__main__':
    unittest.main()
