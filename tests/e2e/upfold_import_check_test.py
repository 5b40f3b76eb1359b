#!/usr/bin/env python3
"""End-to-end tests of upfold-import's check and of the import history, on the demo office.

    upfold_import_check_test.py [unittest arguments, e.g. CheckTest or CheckKillTest]"""
import glob
import importlib.machinery
import importlib.util
import json
import os
import random
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import upfold_import_e2e_test as e2e  # noqa: E402
from upfold_import_e2e_test import Office, OfficeTest, generated_batch, tsv  # noqa: E402

setUpModule = e2e.setUpModule
tearDownModule = e2e.tearDownModule

_loader = importlib.machinery.SourceFileLoader("demo_install",
                                               os.path.join(e2e.SOURCE, "demo", "install"))
_spec = importlib.util.spec_from_loader("demo_install", _loader)
demo = importlib.util.module_from_spec(_spec)
_loader.exec_module(demo)

HISTORY = "MFW/DATA/Upfold/imports.log"
BATCHES = ["C:\\REMOTE\\TRIN12.RME", "C:\\REMOTE\\TRIN23.RME", "C:\\REMOTE\\TRIN34.RME"]
CHECK_LINE = "CHECK ONLY - NOTHING WAS IMPORTED"


def layout_of(name):
    templates = {t.upper(): layout for t, layout in demo.EMPTY_TEMPLATES}
    if name.upper() in templates:
        return templates[name.upper()]
    if name.upper() in ("TRIN01.S",):
        return "Batch"
    if name.upper() in ("DESC01.S",):
        return "TrDesc"
    return demo.layout_of(name)


def started(office):
    """Any start of the suite's programs writes the defaults of missing settings into the
    registry; an office that has run one already has them."""
    out = office.run("--history")
    if out.returncode != 0:
        raise AssertionError("upfold-import --history: " + out.stderr)


def snapshot(office):
    """Every file of the office and the registry: data files by their records, the others by
    their bytes; the history file aside."""
    files = {}
    for root, dirs, names in os.walk(office.root):
        dirs.sort()
        if root == office.root and "tmp" in dirs:
            dirs.remove("tmp")  # a check's folder of its own, outside the office
        for name in sorted(names):
            path = os.path.join(root, name)
            rel = os.path.relpath(path, office.root)
            if rel == os.path.join("C", *HISTORY.split("/")) or name.endswith(".lock"):
                continue
            with open(path, "rb") as f:
                data = f.read()
            if data.startswith(b"SQLite format 3\0"):
                files[rel] = ("records", office.mfrec("dump", path, layout_of(name)))
            else:
                files[rel] = ("bytes", data)
    return files


def history(office):
    path = office.c(HISTORY)
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f if line.strip()]


def report_lines(office, rel):
    """The report's lines without the time of printing; the check's line stands where an
    import's report has a blank one."""
    with open(office.c(rel), encoding="latin-1") as f:
        lines = f.read().splitlines()
    lines = ["" if line.strip() == CHECK_LINE else line for line in lines]
    return [line.split(" at ")[0] if "Reject Report" in line else line for line in lines]


class CheckTest(OfficeTest):
    def test_check_changes_nothing_and_shows_what_the_import_then_does(self):
        office = self.office
        started(office)
        before = snapshot(office)
        check = office.run("--check", "--report-file", "C:\\CHECK.TXT", *BATCHES)
        self.assertExit(check, 0)
        after = snapshot(office)
        # The report goes where it was asked to; nothing else of the office changed.
        self.assertEqual(set(after) - set(before), {os.path.join("C", "CHECK.TXT")})
        for rel in before:
            self.assertEqual(before[rel], after[rel], rel + " changed")
        with open(office.c("CHECK.TXT"), encoding="latin-1") as f:
            report = f.read()
        pages = report.count("Reject Report")
        self.assertGreater(pages, 0)
        self.assertEqual(report.count(CHECK_LINE), pages, "every page header says so")

        real = office.run("--report-file", "C:\\REAL.TXT", *BATCHES)
        self.assertExit(real, 0)
        self.assertEqual(tsv(check.stdout), tsv(real.stdout))
        self.assertEqual(report_lines(office, "CHECK.TXT"), report_lines(office, "REAL.TXT"))
        self.assertTrue(office.exists("REMOTE/TRIN12.001"))
        self.assertTrue(office.exists("MFW/DATA/TRIN34.R01"))

        entries = history(office)
        self.assertEqual([(e["run"], e["kind"], e["outcome"]) for e in entries],
                         [(1, "check", "done"), (2, "import", "done")])
        for check_batch, real_batch in zip(entries[0]["batches"], entries[1]["batches"]):
            self.assertEqual(check_batch, real_batch)

    def test_check_takes_names_as_the_import_would(self):
        # Two batches of one workstation: the import gives them reject files R01 and R02 and
        # the new names 001 and 002; so must the check, though it makes neither.
        office = self.office
        batch, descs = generated_batch(20)
        office.load("REMOTE/TRIN12.CM", "RemBatch", batch)
        office.load("REMOTE/DESC12.CM", "RemBatchD", descs)
        both = ["C:\\REMOTE\\TRIN12.RME", "C:\\REMOTE\\TRIN12.CM"]
        check = office.run("--check", "--report-file", "C:\\CHECK.TXT", *both)
        self.assertExit(check, 0)
        real = office.run("--report-file", "C:\\REAL.TXT", *both)
        self.assertExit(real, 0)
        self.assertEqual(tsv(check.stdout), tsv(real.stdout))
        grid = tsv(real.stdout)["results"]
        self.assertEqual([row[3][-3:] for row in grid[1:]], ["R01", "R02"])
        self.assertEqual([row[4][-3:] for row in grid[1:]], ["001", "002"])


class HistoryTest(OfficeTest):
    def test_entries_of_clean_failed_interrupted_and_continued_runs(self):
        office = self.office
        # A failed batch: every new name of TRIN23 is taken, so it cannot be renamed.
        for n in range(1, 1000):
            open(office.c("REMOTE/TRIN23.%03d" % n), "w").close()
        out = office.run("--report-file", "C:\\R.TXT", BATCHES[0], BATCHES[1])
        self.assertExit(out, 1)
        clean = office.run("--check", "--report-file", "C:\\R.TXT", BATCHES[2])
        self.assertExit(clean, 0)

        batch, descs = generated_batch(300)
        office.load("REMOTE/TRIN77.RME", "RemBatch", batch)
        office.load("REMOTE/DESC77.RME", "RemBatchD", descs)
        # The host batch holds what the first run posted: the next runs add to it.
        proc = office.start("--unmerged", "append", "C:\\REMOTE\\TRIN77.RME")
        self.assertIsNotNone(e2e.KillTest.kill_after(office, proc, 100))
        out = office.run("--interrupted", "yes", "--unmerged", "append",
                         "C:\\REMOTE\\TRIN77.RME")
        self.assertExit(out, 0)

        entries = history(office)
        self.assertEqual([(e["run"], e["kind"], e["outcome"]) for e in entries],
                         [(1, "import", "failed"), (2, "check", "done"),
                          (3, "import", "interrupted"), (4, "import", "continued")])
        failed = entries[0]
        self.assertIn("Unable to get new file name", failed["message"])
        good, bad = failed["batches"]
        self.assertEqual((good["inFile"], good["posted"], good["rejected"], good["failed"]),
                         (18, 16, 2, False))
        self.assertEqual(good["renamedFile"], "C:\\REMOTE\\TRIN12.001")
        self.assertEqual(good["rejectFile"], "C:\\MFW\\DATA\\TRIN12.R01")
        self.assertEqual(good["rejectFileKind"], "new")
        self.assertGreater(good["fees"], 0)
        with open(office.c("REMOTE/TRIN12.001"), "rb") as f:
            import hashlib
            self.assertEqual(good["sha256"], hashlib.sha256(f.read()).hexdigest())
        self.assertTrue(bad["failed"])
        self.assertEqual(bad["renamedFile"], "")
        for entry in entries:
            for key in ("started", "ended", "login", "workstation", "workingDate", "version"):
                self.assertIn(key, entry)
            self.assertEqual(entry["workstation"], "01")
        self.assertEqual(entries[1]["hostBatch"], "")
        self.assertEqual(entries[0]["hostBatch"], "C:\\MFW\\DATA\\Trin01.s")

        interrupted, continued = entries[2], entries[3]
        self.assertEqual(interrupted["batches"][0]["path"], "C:\\REMOTE\\TRIN77.RME")
        resumed = continued["batches"][0]
        self.assertGreater(resumed["skipped"], 0)
        self.assertEqual(resumed["skipped"] + resumed["posted"] + resumed["rejected"], 300)

        table = office.run("--history", "3")
        self.assertExit(table, 0)
        rows = [line.split("\t") for line in table.stdout.splitlines()]
        self.assertEqual(rows[0], ["Run", "Kind", "Time", "Batch", "In file", "Posted",
                                   "Rejected", "Outcome"])
        self.assertEqual([(r[0], r[1], r[3], r[7]) for r in rows[1:]],
                         [("2", "check", BATCHES[2], "done"),
                          ("3", "import", "C:\\REMOTE\\TRIN77.RME",
                           "interrupted: " + interrupted["message"]),
                          ("4", "import", "C:\\REMOTE\\TRIN77.RME", "continued")])
        self.assertEqual(table.stderr, "")


class ProgressTest(OfficeTest):
    def test_progress_on_a_terminal_only(self):
        import pty
        office = self.office
        master, slave = pty.openpty()
        proc = subprocess.Popen(office.args("--check", "--report-file", "C:\\R.TXT", *BATCHES),
                                stdout=subprocess.PIPE, stderr=slave, env=office.env())
        os.close(slave)
        shown = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break  # the terminal's other end closed
            if not chunk:
                break
            shown += chunk
        stdout, _ = proc.communicate(timeout=120)
        os.close(master)
        self.assertEqual(proc.returncode, 0)
        lines = [line.split("\r")[-1].replace("\x1b[K", "")
                 for line in shown.decode("utf-8").replace("\r\n", "\n").split("\n")]
        for batch, count in zip(BATCHES, (18, 14, 24)):
            self.assertIn("%s: %d of %d records" % (batch, count, count), lines)
        self.assertNotIn(b"records", stdout)
        # Not on a terminal: nothing but the messages.
        out = office.run("--check", "--report-file", "C:\\R.TXT", *BATCHES)
        self.assertNotIn("records\x1b", out.stderr)
        self.assertNotIn(" of 18 records", out.stderr)


class CheckKillTest(OfficeTest):
    """A check killed at random records leaves the office as it was."""

    COUNT = 300
    SEEDS = (1, 2, 3)

    def test_killed_check_leaves_the_office_unchanged(self):
        for seed in self.SEEDS:
            with self.subTest(seed=seed):
                office = Office("check-kill-%d" % seed)
                self.addCleanup(office.remove)
                batch, descs = generated_batch(self.COUNT)
                office.load("REMOTE/TRIN77.RME", "RemBatch", batch)
                office.load("REMOTE/DESC77.RME", "RemBatchD", descs)
                scratch = os.path.join(office.root, "tmp")
                os.mkdir(scratch)
                started(office)
                before = snapshot(office)
                target = random.Random(seed).randint(5, self.COUNT * 3 // 4)
                env = dict(office.env(), TMPDIR=scratch)
                proc = subprocess.Popen(office.args("--check", "--report-file", "C:\\CHECK.TXT",
                                                    "C:\\REMOTE\\TRIN77.RME"),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=env)
                self.assertTrue(self.kill_after(office, proc, scratch, target),
                                "the check ended before it could be killed")
                # The check's own folder is outside the office, and so may be the report.
                outside = lambda rel: rel == os.path.join("C", "CHECK.TXT")
                after = snapshot(office)
                self.assertEqual({r for r in after if not outside(r)},
                                 {r for r in before if not outside(r)})
                for rel in before:
                    if not outside(rel):
                        self.assertEqual(before[rel], after[rel], rel + " changed")

                out = office.run("C:\\REMOTE\\TRIN77.RME")
                self.assertExit(out, 0)
                self.assertNotIn("interrupted", out.stderr)
                grid = tsv(out.stdout)["results"]
                self.assertEqual(grid[1][1], str(self.COUNT))

    @staticmethod
    def kill_after(office, proc, scratch, target):
        """Kills the check once its copy of the host batch holds `target` records. The check is
        stopped while its copy is counted, so that on a loaded machine it cannot run to its end
        between two looks."""
        deadline = time.monotonic() + 60
        try:
            while time.monotonic() < deadline:
                if proc.poll() is not None:
                    return False
                copies = glob.glob(os.path.join(scratch, "upfold-check-*", "Trin01.s"))
                held = 0
                if copies:
                    proc.send_signal(signal.SIGSTOP)
                    try:
                        held = office.count(os.path.relpath(copies[0], office.c("")))
                    except (AssertionError, AttributeError):
                        held = 0
                if held >= target:
                    proc.send_signal(signal.SIGKILL)
                    proc.wait()
                    return True
                if copies:
                    proc.send_signal(signal.SIGCONT)
                time.sleep(0.002)
            return False
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()


if __name__ == "__main__":
    unittest.main()
