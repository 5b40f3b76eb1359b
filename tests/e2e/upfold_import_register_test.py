#!/usr/bin/env python3
"""End-to-end tests of the register of imported transactions and of undoing an import, with
upfold-import on copies of the demo office.

    upfold_import_register_test.py [unittest arguments, e.g. RegisterTest or UndoKillTest]"""
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import upfold_import_e2e_test as e2e  # noqa: E402
from upfold_import_failed_batch_test import faulty_writes  # noqa: E402

BATCHES = ["C:\\REMOTE\\TRIN12.RME", "C:\\REMOTE\\TRIN23.RME", "C:\\REMOTE\\TRIN34.RME"]
HOST_LAYOUTS = {"TRIN01.S": "Batch", "DESC01.S": "TrDesc"}
IMPORTED = None  # the demo office after importing its three batches (run 1)


def setUpModule():
    global IMPORTED
    e2e.setUpModule()
    IMPORTED = e2e.Office("imported")
    out = IMPORTED.run(*BATCHES)
    if out.returncode != 0:
        raise AssertionError("the demo import failed:\n" + out.stderr)
    IMPORTED.first_grid = out.stdout


def tearDownModule():
    e2e.tearDownModule()


def layout_of(name):
    upper = name.upper()
    if upper in HOST_LAYOUTS:
        return HOST_LAYOUTS[upper]
    if ".R" in upper and upper[-2:].isdigit():
        return "RemBatch" if upper.startswith("TRIN") else "RemBatchD"
    return None


def office_state(office):
    """The office's data files by their records (a host batch without records counts as
    absent) and its remote batches byte for byte under their names."""
    state = {}
    data = office.c("MFW/DATA")
    for name in sorted(os.listdir(data)):
        path = os.path.join(data, name)
        if not os.path.isfile(path):
            continue
        layout = layout_of(name)
        if layout:
            records = office.mfrec("dump", path, layout)
            if name.upper() in HOST_LAYOUTS and not records:
                continue
            state["DATA/" + name] = records
        else:
            with open(path, "rb") as f:
                state["DATA/" + name] = hashlib.sha256(f.read()).hexdigest()
    remote = office.c("REMOTE")
    for name in sorted(os.listdir(remote)):
        path = os.path.join(remote, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                state["REMOTE/" + name] = hashlib.sha256(f.read()).hexdigest()
    return state


def every_file(office):
    """Every file of the office's drive, byte for byte, but the import lock, which names whoever
    held it last."""
    files = {}
    for folder, _, names in os.walk(office.c("")):
        for name in names:
            if name == "import.lock":
                continue
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, office.root)] = hashlib.sha256(f.read()).hexdigest()
    return files


class RegisterOfficeTest(e2e.OfficeTest):
    def setUp(self):
        self.office = e2e.Office(self.id().rsplit(".", 1)[-1], IMPORTED.root)
        self.addCleanup(self.office.remove)

    def register_count(self):
        return self.office.count("MFW/DATA/Upfold/Register.dat")


class RegisterTest(RegisterOfficeTest):
    QUESTION = ("[question] 16 of 18 transactions in C:\\REMOTE\\TRIN12.RME were already imported "
                "on 12/11/2026 (run 1, C:\\MFW\\DATA\\Trin01.s). Import them again?\n")

    def copy_backup_back(self):
        shutil.copy(self.office.c("REMOTE/TRIN12.001"), self.office.c("REMOTE/TRIN12.RME"))
        shutil.copy(self.office.c("REMOTE/Desc12.001"), self.office.c("REMOTE/DESC12.RME"))

    def test_every_posted_transaction_is_registered_rejects_are_not(self):
        self.assertEqual(self.register_count(), 16 + 12 + 9)

    def test_a_backup_copied_back_is_skipped_and_imported_again_only_when_told(self):
        self.copy_backup_back()
        held = self.office.count("MFW/DATA/Trin01.s")
        for args in ((), ("--check",)):
            with self.subTest(args=args):
                out = self.office.run("--unmerged", "append", *args, "C:\\REMOTE\\TRIN12.RME")
                self.assertExit(out, 1)
                self.assertIn(self.QUESTION + "[answer] No\n", out.stderr)
                self.assertEqual(e2e.tsv(out.stdout)["results"][1],
                                 ["C:\\REMOTE\\TRIN12.RME", "18", "Skipped", "No Reject File",
                                  "Not renamed"])
                self.assertTrue(self.office.exists("REMOTE/TRIN12.RME"))
                self.assertEqual(self.office.count("MFW/DATA/Trin01.s"), held)
        # A skipped batch leaves no import that reads as interrupted.
        out = self.office.run("--unmerged", "append", "--duplicates", "import",
                              "C:\\REMOTE\\TRIN12.RME")
        self.assertExit(out, 0)
        self.assertNotIn("interrupted", out.stderr)
        self.assertIn(self.QUESTION + "[answer] Yes\n", out.stderr)
        self.assertEqual(e2e.tsv(out.stdout)["results"][1][4], "C:\\REMOTE\\TRIN12.002")
        self.assertGreater(self.office.count("MFW/DATA/Trin01.s"), held)
        self.assertEqual(self.register_count(), 37 + 16)  # the repeat, under its own run
        history = self.office.run("--history")
        self.assertIn("skipped: already imported", history.stdout)

    def test_an_erased_host_batch_lets_go_of_its_transactions(self):
        self.copy_backup_back()
        out = self.office.run("--unmerged", "erase", "--yes", "--duplicates", "skip",
                              "C:\\REMOTE\\TRIN12.RME")
        self.assertExit(out, 0)
        self.assertNotIn("were already imported", out.stderr)
        self.assertEqual(e2e.tsv(out.stdout)["results"][1][4], "C:\\REMOTE\\TRIN12.002")
        self.assertEqual(self.register_count(), 16)  # this run's entries alone

    def test_a_batch_imported_on_another_workstation_is_caught_too(self):
        self.copy_backup_back()
        out = self.office.run("--wsid", "02", "C:\\REMOTE\\TRIN12.RME")
        self.assertExit(out, 1)
        self.assertIn("(run 1, C:\\MFW\\DATA\\Trin01.s)", out.stderr)
        self.assertFalse(self.office.exists("MFW/DATA/Trin02.s") and
                         self.office.count("MFW/DATA/Trin02.s") > 0)


class UndoTest(RegisterOfficeTest):
    def test_import_undo_import_again_gives_the_same_results(self):
        pristine = e2e.Office("undo-pristine")
        self.addCleanup(pristine.remove)
        first_state = office_state(self.office)
        host_before = [self.office.dump("MFW/DATA/Trin01.s", "Batch"),
                       self.office.dump("MFW/DATA/Desc01.s", "TrDesc")]

        out = self.office.run("--undo", "1")
        self.assertExit(out, 1)
        self.assertIn("[question] Undo run 1 of ", out.stderr)
        self.assertIn("C:\\REMOTE\\TRIN34.RME: 9 posted, 15 rejected\n", out.stderr)
        self.assertIn("[answer] No\n", out.stderr)
        self.assertEqual(office_state(self.office), first_state)

        out = self.office.run("--undo", "1", "--yes")
        self.assertExit(out, 0)
        self.assertIn("[information] Run 1 has been undone.\n", out.stderr)
        self.assertEqual(office_state(self.office), office_state(pristine))
        self.assertEqual(self.register_count(), 0)
        self.assertFalse(self.office.exists("MFW/DATA/Upfold/Undo.pln"))

        again = self.office.run(*BATCHES)
        self.assertExit(again, 0)
        self.assertEqual(again.stdout, IMPORTED.first_grid)
        self.assertEqual(office_state(self.office), first_state)
        self.assertEqual([self.office.dump("MFW/DATA/Trin01.s", "Batch"),
                          self.office.dump("MFW/DATA/Desc01.s", "TrDesc")], host_before)
        rows = [r.split("\t") for r in self.office.run("--history").stdout.splitlines()[1:]]
        self.assertEqual([(r[0], r[1], r[7]) for r in rows if r[3].endswith("TRIN12.RME")],
                         [("1", "import", "done"), ("2", "undo", "undone run 1"),
                          ("3", "import", "done")])

    def test_refusals_change_nothing(self):
        cases = [
            ("erased", lambda o: (os.remove(o.c("MFW/DATA/Trin01.s")),
                                  o.mfrec("create", o.c("MFW/DATA/Trin01.s"), "Batch")),
             "the host batch C:\\MFW\\DATA\\Trin01.s no longer holds its transactions (it has "
             "been merged or erased)."),
            # Erased through the dialog, which takes the batch's register entries with it.
            ("erased in the dialog", lambda o: (os.remove(o.c("MFW/DATA/Trin01.s")),
                                                os.remove(o.c("MFW/DATA/Upfold/Register.dat")),
                                                o.mfrec("create", o.c("MFW/DATA/Trin01.s"),
                                                        "Batch")),
             "the host batch C:\\MFW\\DATA\\Trin01.s no longer holds its transactions (it has "
             "been merged or erased)."),
            ("name taken", lambda o: shutil.copy(o.c("REMOTE/TRIN23.001"),
                                                 o.c("REMOTE/TRIN23.RME")),
             "the name C:\\REMOTE\\TRIN23.RME is taken."),
            ("no such run", lambda o: None, "the import history has no such run."),
        ]
        for name, change, why in cases:
            with self.subTest(name):
                office = e2e.Office("refused-" + name.replace(" ", "-"), IMPORTED.root)
                self.addCleanup(office.remove)
                change(office)
                before = every_file(office)
                run = "7" if name == "no such run" else "1"
                out = office.run("--undo", run, "--yes")
                self.assertExit(out, 1)
                self.assertIn("[error] Run " + run + " cannot be undone: " + why +
                              "\n\nNothing was changed.\n", out.stderr)
                self.assertEqual(every_file(office), before)

    def test_a_later_run_into_the_same_host_batch_must_be_undone_first(self):
        office = self.office
        shutil.copy(office.c("REMOTE/TRIN12.001"), office.c("REMOTE/TRIN12.RME"))
        shutil.copy(office.c("REMOTE/Desc12.001"), office.c("REMOTE/DESC12.RME"))
        self.assertExit(office.run("--unmerged", "append", "--duplicates", "import",
                                   "C:\\REMOTE\\TRIN12.RME"), 0)
        out = office.run("--undo", "1", "--yes")
        self.assertExit(out, 1)
        self.assertIn("cannot be undone: run 2 imported into the host batch "
                      "C:\\MFW\\DATA\\Trin01.s after it. Undo run 2 first.", out.stderr)
        self.assertExit(office.run("--undo", "2", "--yes"), 0)
        self.assertEqual(self.register_count(), 37)
        # The copy is back under its name, which run 1's batch needs.
        out = office.run("--undo", "1", "--yes")
        self.assertIn("the name C:\\REMOTE\\TRIN12.RME is taken.", out.stderr)
        os.remove(office.c("REMOTE/TRIN12.RME"))
        os.remove(office.c("REMOTE/DESC12.RME"))
        self.assertExit(office.run("--undo", "1", "--yes"), 0)
        self.assertEqual(self.register_count(), 0)


class KilledRegisterWriteTest(e2e.OfficeTest):
    """The import killed at a write of the register: its entries are committed after the host
    rows of the same group, so a kill there leaves host rows the register does not know of.
    Continuing must leave every posted transaction registered exactly once, and nothing else."""

    # Transactions, and the register's writes that go through before the kill: a batch of one
    # group, written at its end; and one of three, whose first groups' entries are written
    # while the next group is posted.
    CASES = ((300, (0, 2, 5, 9, 14, 20, 27)), (11000, (0, 9, 27)))
    BATCH = "C:\\REMOTE\\TRIN77.RME"

    def test_continuing_registers_every_posted_transaction_once(self):
        for count, skips in self.CASES:
            for skip in skips:
                with self.subTest(count=count, skip=skip):
                    self.kill_and_continue(count, skip)

    def kill_and_continue(self, count, skip):
        batch, descs = e2e.generated_batch(count)
        expected = {round(r["ActualHours"], 2) for r in batch}
        office = e2e.Office("register-kill-%d-%d" % (count, skip))
        self.addCleanup(office.remove)
        office.load("REMOTE/TRIN77.RME", "RemBatch", batch)
        office.load("REMOTE/DESC77.RME", "RemBatchD", descs)
        env = dict(office.env(), LD_PRELOAD=faulty_writes(office), UPFOLD_FAULT_KILL="1",
                   UPFOLD_FAULT_PATH=office.c("MFW/DATA/Upfold/Register.dat"),
                   UPFOLD_FAULT_SKIP=str(skip))
        killed = subprocess.run(office.args(self.BATCH), capture_output=True, text=True,
                                env=env, timeout=120)
        self.assertEqual(killed.returncode, -signal.SIGKILL, killed.stderr)

        out = office.run("--interrupted", "yes", self.BATCH)
        self.assertExit(out, 0)
        posted = [round(r["AUnits"], 2) for r in office.dump("MFW/DATA/Trin01.s", "Batch")]
        rejected = [round(r["ActualHours"], 2)
                    for r in office.dump("MFW/DATA/TRIN77.R01", "RemBatch")]
        self.assertEqual(len(posted + rejected), len(set(posted + rejected)))
        self.assertEqual(set(posted + rejected), expected)
        self.assertEqual(office.count("MFW/DATA/Upfold/Register.dat"), len(posted))

        # The register knows each of them: the batch brought back is caught whole.
        shutil.copy(office.c("REMOTE/TRIN77.001"), office.c("REMOTE/TRIN77.RME"))
        shutil.copy(office.c("REMOTE/Desc77.001"), office.c("REMOTE/DESC77.RME"))
        out = office.run("--unmerged", "append", "--check", self.BATCH)
        self.assertExit(out, 1)
        self.assertIn("[question] %d of %d transactions in %s were already imported"
                      % (len(posted), count, self.BATCH), out.stderr)


class UndoKillTest(RegisterOfficeTest):
    """SIGKILL at random points of an undo, then the undo again: the run ends wholly undone."""

    SEEDS = range(1, 13)

    def test_a_killed_undo_is_completed_by_the_next(self):
        pristine = e2e.Office("kill-pristine")
        self.addCleanup(pristine.remove)
        expected = office_state(pristine)
        started = time.monotonic()
        timing = e2e.Office("kill-timing", IMPORTED.root)
        self.addCleanup(timing.remove)
        self.assertExit(timing.run("--undo", "1", "--yes"), 0)
        duration = time.monotonic() - started
        for seed in self.SEEDS:
            with self.subTest(seed=seed):
                office = e2e.Office("undo-kill-%d" % seed, IMPORTED.root)
                self.addCleanup(office.remove)
                proc = office.start("--undo", "1", "--yes")
                time.sleep(random.Random(seed).uniform(0, duration))
                proc.send_signal(signal.SIGKILL)
                proc.wait()
                # An import first finishes a stopped undo, and so does the undo itself.
                out = office.run("--undo", "1", "--yes")
                self.assertExit(out, 0)
                self.assertEqual(office_state(office), expected)
                self.assertEqual(office.count("MFW/DATA/Upfold/Register.dat"), 0)
                self.assertFalse(office.exists("MFW/DATA/Upfold/Undo.pln"))
                undone = [line for line in office.run("--history").stdout.splitlines()
                          if "undone run 1" in line]
                self.assertEqual(len(undone), 3, "one undo entry, one row per batch")


if __name__ == "__main__":
    unittest.main()
