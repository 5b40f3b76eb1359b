#!/usr/bin/env python3
"""A batch that fails part way, on the demo office: TRIN77 (HARWOOD and LARCH fees, rejects of
an unknown client, then fees on ORCHARD 1; more than one group of records, so part of it is
durable when it fails) meets a record lock answered No, a full disk or a journal that cannot
be written, once as the last batch of the run and once with TRIN34 after it. The fault then
goes away and the office imports what is left, continuing where it is asked to. Every row
must end with the host batch of a clean import of the three batches, record for record, and
with each reject written once.

With UPFOLD_E2E_BACKEND=database the data folder is on a database drive, whose writes go to the
server: there the faults of the data folder are errors the server raises (a full disk, an I/O
error) from a trigger the test puts on the files' tables, and dropped to let the import go on.
Faults outside the data folder (the remote batches, the registry, the report) stay faults of
the host's file system.

    upfold_import_failed_batch_test.py [unittest arguments]"""
import json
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


# A fault of the server for the tests, in the office's database. One row of upfold_fault says
# which writes fail: those of files whose folded DOS path (without the drive) begins with prefix,
# of the kinds named (records: a data file's records; catalogue: making, deleting or renaming
# a data file; files: the plain files and folders), once the data file armed_by exists (NULL:
# from the start), with the SQLSTATE state: at the end of the statement, or, its triggers made
# deferred, when the transaction commits. An event trigger puts the row trigger
# on every record table made meanwhile too.
SERVER_FAULT = r"""
CREATE TABLE upfold_fault(prefix text, state text, kinds text[], armed_by text);
CREATE FUNCTION upfold_fault() RETURNS trigger LANGUAGE plpgsql AS $f$
DECLARE
  f upfold_fault;
  kind text;
  target text;
BEGIN
  IF TG_TABLE_NAME = 'fs_file' THEN
    kind := 'files';
  ELSIF TG_TABLE_NAME = 'rm_file' THEN
    kind := 'catalogue';
  ELSE
    kind := 'records';
    SELECT path INTO target FROM rm_file WHERE file_id = substr(TG_TABLE_NAME, 11)::int;
  END IF;
  IF kind <> 'records' THEN
    target := CASE WHEN TG_OP = 'INSERT' THEN NEW.path ELSE OLD.path END;
  END IF;
  SELECT * INTO f FROM upfold_fault;
  IF kind = ANY(f.kinds) AND starts_with(target, f.prefix)
     AND (f.armed_by IS NULL OR EXISTS(SELECT 1 FROM rm_file WHERE path = f.armed_by)) THEN
    RAISE EXCEPTION 'upfold test fault: % of %', TG_OP, target USING ERRCODE = f.state;
  END IF;
  RETURN NULL;
END $f$;
CREATE FUNCTION upfold_fault_attach() RETURNS event_trigger LANGUAGE plpgsql AS $f$
DECLARE
  c record;
BEGIN
  FOR c IN SELECT * FROM pg_event_trigger_ddl_commands() LOOP
    IF c.object_type = 'table' AND c.object_identity LIKE 'public.rm\_record\_%' THEN
      EXECUTE format('CREATE CONSTRAINT TRIGGER upfold_fault AFTER INSERT OR UPDATE OR DELETE'
                     ' ON %s WHEN_FAILING FOR EACH ROW EXECUTE FUNCTION upfold_fault()',
                     c.object_identity);
    END IF;
  END LOOP;
END $f$;
CREATE EVENT TRIGGER upfold_fault_attach ON ddl_command_end
  WHEN TAG IN ('CREATE TABLE', 'CREATE TABLE AS') EXECUTE FUNCTION upfold_fault_attach();
CREATE CONSTRAINT TRIGGER upfold_fault AFTER INSERT OR UPDATE OR DELETE ON fs_file
  WHEN_FAILING FOR EACH ROW EXECUTE FUNCTION upfold_fault();
CREATE CONSTRAINT TRIGGER upfold_fault AFTER INSERT OR DELETE OR UPDATE OF path ON rm_file
  WHEN_FAILING FOR EACH ROW EXECUTE FUNCTION upfold_fault();
DO $d$
DECLARE
  t text;
BEGIN
  FOR t IN SELECT tablename FROM pg_tables WHERE tablename LIKE 'rm\_record\_%' LOOP
    EXECUTE format('CREATE CONSTRAINT TRIGGER upfold_fault AFTER INSERT OR UPDATE OR DELETE'
                   ' ON %I WHEN_FAILING FOR EACH ROW EXECUTE FUNCTION upfold_fault()', t);
  END LOOP;
END $d$;
"""

SQLSTATE = {"28": "53100", "5": "58030"}  # disk_full, io_error: ENOSPC and EIO of the server


def server_fault(o, rel, errno, kinds, armed=None, at_commit=False):
    """Fails the writes of the kinds named to the office's files whose path on the database
    drive begins with rel, as errno would, once the data file armed exists; at_commit: when
    their transaction commits."""
    folded = "\\" + rel.upper().replace("/", "\\")
    when = "DEFERRABLE INITIALLY DEFERRED" if at_commit else "NOT DEFERRABLE"
    o.sql(SERVER_FAULT.replace("WHEN_FAILING", when) +
          "INSERT INTO upfold_fault VALUES ($$%s$$, '%s', ARRAY%r, %s)" % (
        folded, SQLSTATE[errno], list(kinds),
        "$$\\%s$$" % armed.upper().replace("/", "\\") if armed else "NULL"))

    def release():
        o.sql("DROP EVENT TRIGGER upfold_fault_attach; DROP FUNCTION upfold_fault_attach();"
              " DROP FUNCTION upfold_fault() CASCADE; DROP TABLE upfold_fault")
    return release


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
    for path in office.data_files("MFW/DATA"):
        name = re.split(r"[\\/]", path)[-1].upper()
        if name.startswith("TRIN") and ".R" in name:
            for line in office.mfrec("dump", path, "RemBatch").splitlines():
                r = json.loads(line)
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
        """The environment of the failing run, and what takes the fault away after it."""
        armed = "MFW/DATA/TRIN77.R01"  # made part way, at the batch's first reject
        if kind == "record lock":
            locker = subprocess.Popen(
                [find_program("upfold-stub-record-lock"), o.file("MFW/DATA/YCase.lf"), "1",
                 "ORCHARD      1"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                env=o.env())
            self.assertEqual(locker.stdout.readline(), "locked\n")

            def release():
                locker.stdin.close()
                locker.wait()
                locker.stdout.close()
            return {}, release
        # the folder whose writes fail, the error, and on a database drive the kinds of write
        path, errno, kinds = {
            "full disk": ("MFW/DATA", "28", ("records", "catalogue", "files")),
            "journal write failing": ("MFW/DATA/Upfold/Journal", "5", ("records", "files")),
        }[kind]
        if o.database:
            return {}, server_fault(o, path, errno, kinds, armed)
        return {"LD_PRELOAD": faulty_writes(o), "UPFOLD_FAULT_PATH": o.c(path),
                "UPFOLD_FAULT_ERRNO": errno, "UPFOLD_FAULT_WHEN_EXISTS": o.c(armed)}, lambda: None

    def test_a_failed_batch_leaves_the_office_as_a_clean_import_would(self):
        for kind in ("record lock", "full disk", "journal write failing"):
            for followed in (False, True):
                # The fault gone, the interrupted import (when the office asks about one) is
                # continued or started afresh. On a database drive, where the answers take the
                # same road as in a folder, each fault is continued once and started afresh
                # once, to keep the run short.
                answers = ("no" if followed else "yes",) if e2e.ON_DATABASE else ("yes", "no")
                for answer in answers:
                    with self.subTest(fault=kind, followed_by_another=followed,
                                      interrupted=answer):
                        o = office("failed-%s-%s-%s" % (kind.replace(" ", "-"), followed,
                                                        answer))
                        self.addCleanup(o.remove)
                        self.fail_part_way(o, kind, followed)
                        self.import_the_rest(o, answer)

    def test_each_write_of_the_import_failing_in_turn(self):
        # what fails, the host path it fails at (under C), the error, the file whose making
        # starts the fault (None: from the start), and with the data folder on a database
        # drive: the kinds of write that the server refuses instead, "host" for a file that
        # stays in a host folder and fails there as it does with the data in a folder, or None
        # for a row that runs with the data in a folder only (nothing of it differs)
        armed = "MFW/DATA/TRIN77.R01"
        cases = [
            ("host batch", "MFW/DATA/Trin01.s", "28", armed, ("records",)),
            ("host descriptions", "MFW/DATA/Desc01.s", "5", armed, ("records",)),
            # a folder's copy has an unnamed file's name; a database's is a catalogue row
            ("creating a reject pair", "MFW/DATA/#", "28", None, ("catalogue",)),
            ("writing a reject record", "MFW/DATA/TRIN77.R01", "5", None, ("records",)),
            ("journal mark", "MFW/DATA/Upfold/Journal01.jn", "28", armed, ("records", "files")),
            ("register", "MFW/DATA/Upfold/Register.dat", "5", armed, ("records",)),
            ("history", "MFW/DATA/Upfold/imports.log", "28", armed, ("files",)),
            ("renaming", "REMOTE/TRIN77.RME", "5", None, "host"),
            ("registry", "registry.reg", "28", None, None),
            ("report file", "MFW/PRINT/", "5", None, None),
        ]
        # A server may also refuse a write only when its transaction commits.
        at_commit = [
            ("host batch at the commit", "MFW/DATA/Trin01.s", "28", armed, ("records",)),
            ("register at the commit", "MFW/DATA/Upfold/Register.dat", "28", armed,
             ("records",)),
        ]
        if e2e.ON_DATABASE:
            cases = [c for c in cases if c[4]] + at_commit
        for what, at, errno, when, kinds in cases:
            with self.subTest(fails=what):
                o = office("fails-" + what.replace(" ", "-"))
                self.addCleanup(o.remove)
                release = lambda: None  # noqa: E731
                server = o.database and kinds != "host"
                if server:
                    env = {}
                    release = server_fault(o, armed if at.endswith("#") else at, errno, kinds,
                                           when, at_commit=what.endswith("at the commit"))
                else:
                    path = o.registry if at == "registry.reg" else o.c(at)
                    env = {"LD_PRELOAD": faulty_writes(o),
                           "UPFOLD_FAULT_PATH": path, "UPFOLD_FAULT_ERRNO": errno,
                           "UPFOLD_FAULT_WHEN_EXISTS": o.c(when) if when else ""}
                out = subprocess.run(o.args(*BATCHES), capture_output=True, text=True,
                                     env=dict(o.env(), **env), timeout=120)
                release()
                self.assertRegex(out.stderr, r"\[(information|warning|error|plain)\] ",
                                 "a message is shown")
                if server and not at.endswith("#"):
                    # The server's refusal is named as the host's would be (the reject pair's
                    # message names the failed copy, on either backend).
                    self.assertRegex(out.stderr, {"28": r"disk is full|not enough space",
                                                  "5": r"I/O (device )?error"}[errno])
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
            for path in o.data_files(folder):
                o.mfrec("stat", path)  # every data file opens


setUpModule = e2e.setUpModule
tearDownModule = e2e.tearDownModule

if __name__ == "__main__":
    unittest.main()
