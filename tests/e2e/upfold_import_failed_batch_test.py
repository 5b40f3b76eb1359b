#!/usr/bin/env python3
"""A batch that fails part way, on the demo office: TRIN77 (HARWOOD and LARCH fees, rejects of
an unknown client, then fees on ORCHARD 1; more than one group of records, so part of it is
durable when it fails) meets a record lock answered No, a full disk or a journal that cannot
be written, once as the last batch of the run and once with TRIN34 after it. The fault then
goes away and the office imports what is left, continuing where it is asked to. Every row
must end with the host batch of a clean import of the three batches, record for record, and
with each reject written once.

    upfold_import_failed_batch_test.py [unittest arguments]"""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import upfold_import_e2e_test as e2e  # noqa: E402  (the demo office and its helpers)
from upfold_import_e2e_test import (Office, OfficeTest, find_program,  # noqa: E402
                                    generated_batch)

BATCHES = ["C:\\REMOTE\\TRIN%s.RME" % ws for ws in ("12", "77", "34")]


def add_failing_batch(office):
    """TRIN77: the kill test's generated fees, with three fees on ORCHARD 1 last in key order,
    whose budget check reads the case record that the lock row keeps locked."""
    batch, descs = generated_batch(260)
    for n, hours in enumerate((0.25, 0.5, 0.75)):
        seq = "%8d" % (len(batch) + 1)
        batch.append({"ClientCode": "ORCHARD", "CaseSuffix": "      1", "Type": "F",
                      "StringTransDate": "461201", "StringEntryDate": "461201",
                      "GroupingCode": "DR", "EmployeeCode": "SKW", "ActualHours": hours,
                      "BillableEmpCode": "SKW", "BillableHours": hours, "SequenceNumber": seq,
                      "TransactionDate": "2026-12-01", "Unassigned2": "+++"})
        descs.append({"SequenceNumber": seq, "SequenceSuffix": "0",
                      "Description": "Orchard fee %d" % (n + 1)})
    office.load("REMOTE/TRIN77.RME", "RemBatch", batch)
    office.load("REMOTE/DESC77.RME", "RemBatchD", descs)


def faulty_writes(o):
    """LD_PRELOAD for the library that fails writes; a sanitizer's runtime, which must come
    first, goes before it."""
    libs = subprocess.run(["ldd", o.program], capture_output=True, text=True).stdout
    first = re.findall(r"=> (\S*lib(?:asan|ubsan)\S*)", libs)
    return ":".join(first + [find_program("libupfold_faulty_writes.so")])


def office(name):
    o = Office(name)
    add_failing_batch(o)
    return o


def host_batch(office):
    """The host batch as a sorted list of its transactions, each with its description lines.
    Auto and SeqNumber are left out: they depend on the order the batches were imported in."""
    lines = {}
    for d in office.dump("MFW/DATA/Desc01.s", "TrDesc"):
        if d["SequenceNumber"].strip():  # the header record has none
            lines.setdefault(d["SequenceNumber"], []).append(
                (d["SequenceSuffix"], d["Description"]))
    rows = []
    for r in office.dump("MFW/DATA/Trin01.s", "Batch"):
        seq = r.pop("SeqNumber")
        r.pop("Auto")
        rows.append(repr((sorted(r.items()), sorted(lines.get(seq, [])))))
    return sorted(rows)


def rejects(office):
    """Every reject of the office's reject files, without its numbering."""
    rows = []
    folder = office.c("MFW/DATA")
    for name in sorted(os.listdir(folder)):
        if name.upper().startswith("TRIN") and ".R" in name.upper():
            for r in office.dump("MFW/DATA/" + name, "RemBatch"):
                r.pop("AutoInc")
                r.pop("SequenceNumber")
                rows.append(repr(sorted(r.items())))
    return sorted(rows)


class FailedBatchTest(OfficeTest):
    @classmethod
    def setUpClass(cls):
        clean = office("clean")
        try:
            out = clean.run(*BATCHES)
            if out.returncode != 0:
                raise AssertionError("the clean import failed:\n" + out.stderr)
            cls.clean_host, cls.clean_rejects = host_batch(clean), rejects(clean)
        finally:
            clean.remove()

    def fault(self, o, kind):
        """The environment and answers of the failing run, and what to do after it."""
        data = o.c("MFW/DATA") + os.sep
        armed = o.c("MFW/DATA/TRIN77.R01")  # made part way, at the batch's first reject
        preload = faulty_writes(o)
        if kind == "record lock":
            locker = subprocess.Popen(
                [find_program("upfold-stub-record-lock"), o.c("MFW/DATA/YCase.lf"), "1",
                 "ORCHARD      1"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            self.assertEqual(locker.stdout.readline(), "locked\n")

            def release():
                locker.stdin.close()
                locker.wait()
            return {}, release
        faults = {"full disk": (data, "28"),
                  "journal write failing": (data + os.path.join("Upfold", "Journal"), "5")}
        path, errno = faults[kind]
        return {"LD_PRELOAD": preload, "UPFOLD_FAULT_PATH": path, "UPFOLD_FAULT_ERRNO": errno,
                "UPFOLD_FAULT_WHEN_EXISTS": armed}, lambda: None

    def test_a_failed_batch_leaves_the_office_as_a_clean_import_would(self):
        for kind in ("record lock", "full disk", "journal write failing"):
            for followed in (False, True):
                # The fault gone, the interrupted import (when the office asks about one) is
                # continued or started afresh.
                for answer in ("yes", "no"):
                    with self.subTest(fault=kind, followed_by_another=followed,
                                      interrupted=answer):
                        o = office("failed-%s-%s-%s" % (kind.replace(" ", "-"), followed,
                                                        answer))
                        self.addCleanup(o.remove)
                        self.fail_part_way(o, kind, followed)
                        self.import_the_rest(o, answer)

    def test_each_write_of_the_import_failing_in_turn(self):
        # what fails, the host path it fails at (under C), the error, and the file whose making
        # starts the fault (None: from the start)
        armed = "MFW/DATA/TRIN77.R01"
        cases = [
            ("host batch", "MFW/DATA/Trin01.s", "28", armed),
            ("host descriptions", "MFW/DATA/Desc01.s", "5", armed),
            ("creating a reject pair", "MFW/DATA/#", "28", None),  # an unnamed file's name
            ("writing a reject record", "MFW/DATA/TRIN77.R01", "5", None),
            ("journal mark", "MFW/DATA/Upfold/Journal01.jn", "28", armed),
            ("renaming", "REMOTE/TRIN77.RME", "5", None),
            ("registry", "registry.reg", "28", None),
            ("report file", "MFW/PRINT/", "5", None),
        ]
        for what, at, errno, when in cases:
            with self.subTest(fails=what):
                o = office("fails-" + what.replace(" ", "-"))
                self.addCleanup(o.remove)
                path = o.registry if at == "registry.reg" else o.c(at)
                env = {"LD_PRELOAD": faulty_writes(o),
                       "UPFOLD_FAULT_PATH": path, "UPFOLD_FAULT_ERRNO": errno,
                       "UPFOLD_FAULT_WHEN_EXISTS": o.c(when) if when else ""}
                out = subprocess.run(o.args(*BATCHES), capture_output=True, text=True,
                                     env=dict(o.env(), **env), timeout=120)
                self.assertRegex(out.stderr, r"\[(information|warning|error|plain)\] ",
                                 "a message is shown")
                self.import_the_rest(o, "yes")

    def fail_part_way(self, o, kind, followed):
        first = BATCHES if followed else BATCHES[:2]
        env, release = self.fault(o, kind)
        out = subprocess.run(o.args("--no", *first), capture_output=True, text=True,
                             env=dict(o.env(), **env), timeout=120)
        release()
        self.assertExit(out, 1)
        self.assertRegex(out.stderr, r"\[(information|warning|error)\] ", "a message is shown")
        self.assertTrue(o.exists("REMOTE/TRIN77.RME"), "the failed batch is not renamed")

    def import_the_rest(self, o, answer):
        left = [b for b in BATCHES if o.exists("REMOTE/" + b.rsplit("\\", 1)[1])]
        if left:
            out = o.run("--interrupted", answer, "--unmerged", "append", *left)
            self.assertExit(out, 0)
        for b in BATCHES:
            self.assertFalse(o.exists("REMOTE/" + b.rsplit("\\", 1)[1]), b + " is renamed")
        self.assertEqual(host_batch(o), self.clean_host)
        self.assertEqual(rejects(o), self.clean_rejects)
        for folder in ("MFW/DATA", "REMOTE"):
            for name in sorted(os.listdir(o.c(folder))):
                path = os.path.join(o.c(folder), name)
                if os.path.isfile(path) and name.upper() not in ("REMIDS", "RMCONIDS"):
                    o.mfrec("stat", path)  # every data file opens


setUpModule = e2e.setUpModule
tearDownModule = e2e.tearDownModule

if __name__ == "__main__":
    unittest.main()
