#!/usr/bin/env python3
"""End-to-end tests of upfold-import on the demo office: the program as installed in C:\\MFW,
its registry, its data files read back with mfrec.

    upfold_import_e2e_test.py [unittest arguments, e.g. FlowTest or KillTest]

Each test works on its own copy of one demo installation made at the start. With
UPFOLD_E2E_BACKEND=database each copy keeps its data folder on a database drive M: instead, a
database of its own on the server of UPFOLD_TEST_DATABASE."""
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE = os.environ.get("UPFOLD_SOURCE_DIR",
                        os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BINARY = os.environ.get("UPFOLD_BINARY_DIR", os.path.join(SOURCE, "build"))
DATE = "461211"  # 11 December 2026, after every demo transaction
REPORT = "MFW/PRINT/IR121126.TXT"  # the saved settings' "*TXT" for report 44 on that date


def find_program(name):
    for root, dirs, files in os.walk(BINARY):
        dirs.sort()
        if name in files and os.access(os.path.join(root, name), os.X_OK):
            return os.path.join(root, name)
    return None


MFREC = find_program("mfrec")
ON_DATABASE = os.environ.get("UPFOLD_E2E_BACKEND", "folder") == "database"
SERVER = os.environ.get("UPFOLD_TEST_DATABASE", "")
DATA = "M:\\MFW\\DATA" if ON_DATABASE else "C:\\MFW\\DATA"  # the office's data folder
PRISTINE = None  # the demo installation every test copies
TMP = None


def setUpModule():
    global PRISTINE, TMP
    if ON_DATABASE and not SERVER:
        raise AssertionError("UPFOLD_E2E_BACKEND=database needs UPFOLD_TEST_DATABASE")
    for name in ("mfrec", "upfold-import"):
        if find_program(name) is None:
            raise AssertionError(name + " is not built under " + BINARY)
    TMP = tempfile.mkdtemp(prefix="upfold-import-e2e-")
    PRISTINE = os.path.join(TMP, "pristine")
    out = subprocess.run([sys.executable, os.path.join(SOURCE, "demo", "install"), "--build",
                          BINARY, PRISTINE], capture_output=True, text=True)
    if out.returncode != 0:
        shutil.rmtree(TMP, ignore_errors=True)
        raise AssertionError("demo/install failed:\n" + out.stderr)


def tearDownModule():
    shutil.rmtree(TMP, ignore_errors=True)


class Office:
    """A copy of the demo installation, its program and its files."""

    def __init__(self, name, source=None, database=ON_DATABASE):
        """A copy of `source` (the demo installation, or another office's root); with
        `database`, its data folder moved onto a database drive."""
        source = source or PRISTINE
        self.database = self.uri = None
        self.root = os.path.join(TMP, name)
        shutil.rmtree(self.root, ignore_errors=True)
        shutil.copytree(source, self.root, symlinks=True,
                        ignore=shutil.ignore_patterns("registry.reg.lock"))
        self.registry = os.path.join(self.root, "registry.reg")
        with open(self.registry, encoding="utf-8") as f:
            text = f.read()
        with open(self.registry, "w", encoding="utf-8") as f:
            f.write(text.replace(os.path.join(source, "C"), os.path.join(self.root, "C")))
        self.program = self.c("MFW/upfold-import")
        if database:
            self.move_data_to_database(re.sub(r"\W", "_", name).lower())

    def move_data_to_database(self, name):
        """M: becomes a database of the office's own, C:\\MFW\\DATA is moved there with
        mfrec copy as M:\\MFW\\DATA, which the registry then names, and the folder goes."""
        # named after the process too: test programs run side by side on one server
        self.database = ("upfold_e2e_%d_%s" % (os.getpid(), name))[:63]
        psql(SERVER, "DROP DATABASE IF EXISTS %s WITH (FORCE)" % self.database)
        psql(SERVER, "CREATE DATABASE " + self.database)
        uri = re.sub(r"^(postgresql://[^/?]*/)[^?]*", r"\g<1>" + self.database, SERVER)
        self.uri = uri
        with open(self.registry, encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r'^("C:"=".*")$', lambda m: m.group(1) + '\n"M:"="%s"' % uri, text,
                      count=1, flags=re.M)
        text = text.replace('"C:\\\\MFW\\\\DATA"', '"M:\\\\MFW\\\\DATA"')
        with open(self.registry, "w", encoding="utf-8") as f:
            f.write(text)
        out = subprocess.run([MFREC, "copy", "C:\\MFW\\DATA", "M:\\MFW\\DATA"],
                             capture_output=True, text=True, env=self.env(), timeout=120)
        if out.returncode != 0:
            raise AssertionError("mfrec copy: " + out.stderr)
        shutil.rmtree(self.c("MFW/DATA"))

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)
        if self.database:
            psql(SERVER, "DROP DATABASE IF EXISTS %s WITH (FORCE)" % self.database)

    def file(self, rel):
        """What mfrec takes for a file of the office: its DOS path on the database drive, or
        its host path."""
        if self.database and rel.upper().startswith("MFW/DATA/"):
            return "M:\\" + rel.replace("/", "\\")
        return self.c(rel)

    def c(self, rel):
        return os.path.join(self.root, "C", *rel.split("/"))

    def data_files(self, rel):
        """The files directly in the folder that are data files, as mfrec takes them: on the
        database drive those of its catalogue, in a host folder every file but the WSID lists."""
        if self.database and (rel + "/").upper().startswith("MFW/DATA/"):
            prefix = "\\" + rel.upper().replace("/", "\\") + "\\"
            paths = self.sql("SELECT path FROM rm_file WHERE starts_with(path, $$%s$$)"
                             " AND strpos(substr(path, %d), $$\\$$) = 0 ORDER BY path"
                             % (prefix, len(prefix) + 1))
            return ["M:" + path for path in paths]
        folder = self.c(rel)
        return [os.path.join(folder, n) for n in sorted(os.listdir(folder))
                if os.path.isfile(os.path.join(folder, n))
                and n.upper() not in ("REMIDS", "RMCONIDS")]

    def sql(self, statements):
        """Runs SQL on the office's database; the rows of the last statement, one text each."""
        return psql(self.uri, statements).splitlines()

    def env(self):
        env = dict(os.environ, MARROWFIELD_REGISTRY=self.registry, QT_QPA_PLATFORM="offscreen")
        env.pop("DISPLAY", None)  # no desktop: no conflicting program can be running
        return env

    def args(self, *args, date=DATE):
        return [self.program, "--date", date] + list(args)

    def run(self, *args, **kwargs):
        return subprocess.run(self.args(*args, **kwargs), capture_output=True, text=True,
                              env=self.env(), timeout=120)

    def spawn(self, *args):
        """Starts the program with its output captured; finish() waits for it."""
        return subprocess.Popen(self.args(*args), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=self.env())

    def start(self, *args):
        return subprocess.Popen(self.args(*args), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=self.env())

    def mfrec(self, *args):
        out = subprocess.run([MFREC] + list(args), capture_output=True, text=True, timeout=60,
                             env=self.env())
        if out.returncode != 0:
            raise AssertionError("mfrec " + " ".join(args) + ": " + out.stderr)
        return out.stdout

    def dump(self, rel, layout):
        return [json.loads(line) for line in self.mfrec("dump", self.file(rel), layout).splitlines()
                if line.strip()]

    def count(self, rel):
        stat = self.mfrec("stat", self.file(rel))
        return int(re.search(r"records?(?: count)?\D*(\d+)", stat.split("ength", 1)[1],
                             re.I).group(1))

    def count_unopened(self, rel):
        """The records of a data file, for watching a running import: on the database drive
        read from the catalogue without opening the file, which an open would keep the import
        from replacing; elsewhere as count() does."""
        if not (self.database and rel.upper().startswith("MFW/DATA/")):
            return self.count(rel)
        # The import may be stopped holding a lock: the look waits a moment at most.
        rows = self.sql("SET lock_timeout = 250;"
                        " SELECT records FROM rm_file WHERE path = $$\\%s$$"
                        % rel.upper().replace("/", "\\"))
        if not rows or not rows[0]:
            raise AssertionError(rel + " is not there")
        return int(rows[0])

    def load(self, rel, layout, records):
        self.mfrec("create", self.file(rel), layout)
        lines = "".join(json.dumps(r) + "\n" for r in records)
        out = subprocess.run([MFREC, "load", self.file(rel), layout], input=lines,
                             capture_output=True, text=True, timeout=60, env=self.env())
        if out.returncode != 0:
            raise AssertionError("mfrec load: " + out.stderr)

    def registry_values(self):
        with open(self.registry, encoding="utf-8") as f:
            pairs = re.findall(r'^"([^"]+)"="((?:[^"\\]|\\.)*)"$', f.read(), re.M)
        return {k: v.replace("\\\\", "\\") for k, v in pairs}

    def exists(self, rel):
        """Whether the file is there, its name matched without regard to case."""
        if self.file(rel) != self.c(rel):  # a data file of the database drive
            try:
                self.mfrec("stat", self.file(rel))
                return True
            except AssertionError:
                return False
        folder, name = os.path.split(self.c(rel))
        return os.path.isdir(folder) and name.upper() in (n.upper() for n in os.listdir(folder))


def psql(uri, sql):
    """Runs SQL (statements separated by ";"); what it prints, unaligned, without headings."""
    out = subprocess.run(["psql", "-qXAt", "-v", "ON_ERROR_STOP=1", uri, "-c", sql],
                         capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise AssertionError("psql: " + out.stderr)
    return out.stdout


def finish(proc):
    stdout, stderr = proc.communicate(timeout=120)
    return subprocess.CompletedProcess(proc.args, proc.returncode, stdout, stderr)


def run_all(runs):
    """Runs (office, args) pairs side by side, as the program waits much of its time."""
    procs = [office.spawn(*args) for office, args in runs]
    return [finish(proc) for proc in procs]


def tsv(stdout):
    """The results grid and each warning grid: {title: rows}, the grid under "results"."""
    sections, title = {}, "results"
    for block in stdout.split("\n\n"):
        lines = [line for line in block.splitlines() if line]
        if not lines:
            continue
        if "\t" not in lines[0]:
            title, lines = lines[0], lines[1:]
        sections[title] = [line.split("\t") for line in lines]
        title = None
    return sections


RESULT_HEADINGS = ["Remote file name", "Total recs", "# Rejects", "Reject file", "Renamed file"]


class OfficeTest(unittest.TestCase):
    def setUp(self):
        self.office = Office(self.id().rsplit(".", 1)[-1])
        self.addCleanup(self.office.remove)

    def assertExit(self, out, status):
        self.assertEqual(out.returncode, status, "stdout:\n" + out.stdout + "\nstderr:\n" +
                         out.stderr)


class FlowTest(OfficeTest):
    def test_clean_import_posts_renames_and_records_its_progress(self):
        o = self.office
        out = o.run("--yes", o.c("REMOTE/CHECKS/TRIN67.RME"))  # host path; Yes: no descriptions
        self.assertExit(out, 0)
        self.assertIn("[question] The description file (C:\\REMOTE\\CHECKS\\DESC67.RME) for the "
                      "remote batch is missing.\nIf you continue", out.stderr)
        self.assertNotIn("[error]", out.stderr)
        self.assertEqual(tsv(out.stdout), {"results": [
            RESULT_HEADINGS,
            ["C:\\REMOTE\\CHECKS\\TRIN67.RME", "1", "0", "No Reject File",
             "C:\\REMOTE\\CHECKS\\TRIN67.001"]]})
        posted = o.dump("MFW/DATA/Trin01.s", "Batch")
        self.assertEqual([(r["Client"].strip(), r["Trtype"], r["AUnits"]) for r in posted],
                         [("LARCH", "F", 2.0)])
        self.assertFalse(o.exists("REMOTE/CHECKS/TRIN67.RME"))
        self.assertTrue(o.exists("REMOTE/CHECKS/DESC67.001"))
        values = o.registry_values()
        self.assertEqual((values["UpfoldNumInFile"], values["UpfoldNumProcessed"],
                          values["UpfoldNumReject"], values["UpfoldDate"]), ("1", "1", "0", DATE))

    def test_rejects_budget_warnings_and_the_reject_report(self):
        o = self.office
        out = o.run("C:\\REMOTE\\TRIN12.RME", "C:\\REMOTE\\TRIN23.RME", "C:\\REMOTE\\TRIN34.RME")
        self.assertExit(out, 0)
        grids = tsv(out.stdout)
        self.assertEqual(grids["results"], [RESULT_HEADINGS] + [
            ["C:\\REMOTE\\TRIN%s.RME" % ws, recs, rejects, "C:\\MFW\\DATA\\TRIN%s.R01" % ws,
             "C:\\REMOTE\\TRIN%s.001" % ws]
            for ws, recs, rejects in (("12", "18", "2"), ("23", "14", "2"), ("34", "24", "15"))])
        self.assertEqual(grids["Fee Budget Phase Warnings"], [
            ["Client", "Case", "Group", "Budget", "Current"],
            ["HARWOOD", "      1", "CT", "10 hrs", "9.00 hrs"],
            ["KESTREL", "      1", "RS", "$5000", "$4620.00"],
            ["ORCHARD", "      1", "CF", "$2000", "$1805.00"],
            ["ORCHARD", "      1", "DR", "20 hrs", "18.00 hrs"]])
        self.assertEqual(grids["Case Budget Warnings"], [
            ["Client", "Case", "Budget", "Current"],
            ["HARWOOD", "      2", "$12000.00", "$10861.25"],
            ["QUINCEY", "      2", "$3000.00", "$2705.00"]])
        for ws, rejects in (("12", 2), ("23", 2), ("34", 15)):
            self.assertEqual(o.count("MFW/DATA/TRIN%s.R01" % ws), rejects)
        with open(o.c(REPORT), encoding="cp1252") as f:
            report = f.read()
        self.assertEqual(sorted(set(re.findall(r"Original file name: (\S+)", report))),
                         ["C:\\REMOTE\\TRIN%s.RME" % ws for ws in ("12", "23", "34")])
        self.assertEqual(report.count("*Reject reason:"), 19)
        self.assertIn("Bad date, Bad type code, Bad case", report)
        self.assertIn("Case frozen", report)
        self.assertNotIn("[error]", out.stderr)

    def test_reject_report_destinations_of_the_command_line(self):
        # options, exit status, where the two rejects of TRIN23 are printed (None: refused)
        cases = [
            (["--report-file", "C:\\TRANSFER\\REJECTS.TXT"], 0, "TRANSFER/REJECTS.TXT"),
            (["--printer", "Upfold PDF Printer"], 0, "MFW/PDF"),
            (["--printer", "No Such Printer"], 1, None),
            (["--report-file", "C:\\TRANSFER\\rejects-of-the-night.txt"], 1, None),
            (["--report-file", "C:\\MFW\\DATA\\REJECTS.TXT"], 1, None),  # a data folder
        ]
        offices = [Office("destination-%d" % n) for n in range(len(cases))]
        for o in offices:
            self.addCleanup(o.remove)
        outs = run_all([(o, args + ["C:\\REMOTE\\TRIN23.RME"])
                        for o, (args, _, _) in zip(offices, cases)])
        for o, out, (args, status, printed) in zip(offices, outs, cases):
            with self.subTest(args=args):
                self.assertExit(out, status)
                self.assertFalse(o.exists(REPORT))
                self.assertEqual(o.exists("REMOTE/TRIN23.RME"), printed is None)
                if printed is None:
                    self.assertRegex(out.stderr, r"\[(error|information)\] ")
                    continue
                path = o.c(printed)
                if os.path.isdir(path):
                    pdfs = [f for f in os.listdir(path) if f.lower().endswith(".pdf")]
                    self.assertEqual(len(pdfs), 1, pdfs)
                    text = subprocess.run(["pdftotext", "-layout", os.path.join(path, pdfs[0]),
                                           "-"], capture_output=True, text=True).stdout
                else:
                    with open(path, encoding="cp1252") as f:
                        text = f.read()
                self.assertEqual(text.count("*Reject reason:"), 2)

    def test_an_existing_report_file_is_appended_to(self):
        o = self.office
        with open(o.c("TRANSFER/REJECTS.TXT"), "w", encoding="ascii") as f:
            f.write("an earlier report\n")
        out = o.run("--report-file", o.c("TRANSFER/REJECTS.TXT"), "C:\\REMOTE\\TRIN23.RME")
        self.assertExit(out, 0)
        with open(o.c("TRANSFER/REJECTS.TXT"), encoding="cp1252") as f:
            text = f.read()
        self.assertTrue(text.startswith("an earlier report\n"))
        self.assertEqual(text.count("*Reject reason:"), 2)

    def test_refused_batch_stops_with_the_message_and_touches_nothing(self):
        o = self.office
        out = o.run("C:\\REMOTE\\CHECKS\\TRIN45.RME", "C:\\REMOTE\\TRIN12.RME")
        self.assertExit(out, 1)
        self.assertIn("] This batch is not a valid Marrowfield Windows remote batch.\n",
                      out.stderr)
        self.assertEqual(out.stdout, "")
        self.assertFalse(o.exists("MFW/DATA/Trin01.s"))
        self.assertTrue(o.exists("REMOTE/TRIN12.RME"))

    def test_usage_errors_and_help(self):
        o = self.office
        cases = [
            ([], 2, "no remote batch"),
            (["--interrupted", "maybe", "X"], 2, "--interrupted"),
            (["--unmerged"], 2, "needs a value"),
            (["--frobnicate", "X"], 2, "unknown option"),
            (["--yes", "--no", "X"], 2, "exclude"),
            (["--printer", "P", "--report-file", "F", "X"], 2, "exclude"),
            (["/nowhere/TRIN12.RME"], 2, "no drive"),
        ]
        for args, status, text in cases:
            with self.subTest(args=args):
                out = o.run(*args)
                self.assertExit(out, status)
                self.assertIn(text, out.stderr)
                self.assertEqual(out.stdout, "")
        out = subprocess.run([o.program, "--help"], capture_output=True, text=True)
        self.assertExit(out, 0)
        self.assertIn("Usage: upfold-import [options] BATCH...", out.stdout)

    def test_program_folder_and_workstation_from_the_command_line(self):
        o = self.office
        # The built program lies outside drive C:, so only --pgmdir can name the templates.
        o.program = find_program("upfold-import")
        out = o.run("--yes", "--wsid", "02", "C:\\REMOTE\\CHECKS\\TRIN67.RME")
        self.assertExit(out, 1)
        self.assertIn("[plain] Unable to access Import Remote.", out.stderr)
        out = o.run("--yes", "--pgmdir", "C:\\MFW", "--wsid", "02",
                    "C:\\REMOTE\\CHECKS\\TRIN67.RME")
        self.assertExit(out, 0)
        self.assertEqual(o.count("MFW/DATA/Trin02.s"), 1)
        self.assertFalse(o.exists("MFW/DATA/Trin01.s"))
        self.assertEqual(o.registry_values()["HD"], "C:\\MFW")

    def test_bad_working_date_is_refused_like_the_desktop_program(self):
        out = self.office.run("C:\\REMOTE\\TRIN12.RME", date="000101")
        self.assertExit(out, 1)
        self.assertIn("[error] Please run this program from Marrowfield  main menu.", out.stderr)


class StartTest(OfficeTest):
    def test_without_an_office_nothing_is_checked_and_no_registry_is_made(self):
        o = self.office
        key = "H_0 under \\Software\\Verrin\\Marrowfield\\Host\\H_Data"
        typo = os.path.join(o.root, "registy.reg")
        gone = os.path.join(o.root, "gone.reg")
        with open(o.registry, encoding="utf-8") as f:
            text = f.read()
        with open(gone, "w", encoding="utf-8") as f:
            f.write(re.sub(r'"H_0"="[^"]*"', '"H_0"="C:\\\\NO\\\\SUCH"', text))
        cases = [
            (typo, "[error] The registry file %s does not exist, so the data directory (%s) is "
                   "not known.\n" % (typo, key)),
            (gone, "[error] The data directory C:\\NO\\SUCH (%s in the registry file %s) does "
                   "not exist.\n" % (key, gone)),
        ]
        for registry, message in cases:
            with self.subTest(registry=registry):
                env = dict(o.env(), MARROWFIELD_REGISTRY=registry)
                # The batch's path would be a usage error; the office is checked before it.
                out = subprocess.run(o.args("/nowhere/TRIN12.RME"), capture_output=True,
                                     text=True, env=env, timeout=120)
                self.assertExit(out, 1)
                self.assertEqual(out.stderr, message)
                self.assertEqual(out.stdout, "")
        self.assertFalse(os.path.exists(typo))

    def test_standard_error_carries_only_the_programs_messages(self):
        o = self.office
        # A session without a runtime folder of its own, as under cron.
        env = o.env()
        env.pop("XDG_RUNTIME_DIR", None)
        env["TMPDIR"] = os.path.join(o.root, "tmp")
        os.mkdir(env["TMPDIR"])
        out = subprocess.run(o.args("C:\\REMOTE\\TRIN12.RME", "C:\\REMOTE\\TRIN23.RME"),
                             capture_output=True, text=True, env=env, timeout=120)
        self.assertExit(out, 0)
        self.assertEqual(out.stderr, "")
        self.assertEqual(os.listdir(env["TMPDIR"]), [], "the program's own folders are gone")


class UnmergedTest(unittest.TestCase):
    """A second import (TRIN23) meets the host batch that the first one (TRIN12) left unmerged.
    STUDIO9 only has transactions in the first batch, ALDERTN only in the second."""

    @classmethod
    def setUpClass(cls):
        cls.after_first = Office("after-first")
        out = cls.after_first.run("C:\\REMOTE\\TRIN12.RME")
        if out.returncode != 0:
            cls.after_first.remove()
            raise AssertionError("the first import failed:\n" + out.stderr)
        cls.first = cls.after_first.count("MFW/DATA/Trin01.s")

    @classmethod
    def tearDownClass(cls):
        cls.after_first.remove()

    def office(self, name):
        office = Office(name, self.after_first.root)
        self.addCleanup(office.remove)
        return office

    def test_choices(self):
        # options, exit status, the first import's records kept, TRIN23 imported
        cases = [
            ([], 1, True, False),
            (["--unmerged", "exit"], 1, True, False),
            (["--unmerged", "erase", "--no"], 1, True, False),
            (["--unmerged", "append"], 0, True, True),
            (["--unmerged", "erase", "--yes"], 0, False, True),
        ]
        offices = [self.office("unmerged-%d" % n) for n in range(len(cases))]
        outs = run_all([(o, args + ["C:\\REMOTE\\TRIN23.RME"])
                        for o, (args, _, _, _) in zip(offices, cases)])
        for o, out, (args, status, kept, imported) in zip(offices, outs, cases):
            with self.subTest(args=args):
                self.assertEqual(out.returncode, status, out.stderr)
                self.assertIn("[question] Your last batch has not been merged.\n", out.stderr)
                records = o.dump("MFW/DATA/Trin01.s", "Batch")
                clients = {r["Client"].strip() for r in records}
                self.assertEqual("STUDIO9" in clients, kept)
                self.assertEqual("ALDERTN" in clients, imported)
                self.assertEqual(o.exists("REMOTE/TRIN23.RME"), not imported)
                if not imported:
                    self.assertEqual(len(records), self.first)

    def test_merge_hands_the_batch_to_the_posting_program_and_stops(self):
        o = self.office("unmerged-merge")
        out = o.run("--unmerged", "merge", "C:\\REMOTE\\TRIN23.RME")
        self.assertEqual(out.returncode, 1, out.stderr)
        with open(o.c("MFW/Brask.log"), encoding="utf-8") as f:
            self.assertEqual(len(f.read().splitlines()), 1)
        self.assertEqual(o.count("MFW/DATA/Trin01.s"), self.first)
        self.assertTrue(o.exists("REMOTE/TRIN23.RME"))


def generated_batch(count):
    """A remote batch of `count` fees with unique actual hours (1.00, 1.01, ...); every
    seventh names a client that does not exist and is rejected."""
    batch, descs = [], []
    for i in range(count):
        seq = "%8d" % (i + 1)
        client = "NOSUCH" if i % 7 == 3 else ("HARWOOD" if i % 2 else "LARCH")
        batch.append({"ClientCode": client, "CaseSuffix": "      1", "Type": "F",
                      "StringTransDate": "461201", "StringEntryDate": "461201",
                      "GroupingCode": "DR", "EmployeeCode": "DBE", "ActualHours": 1 + i / 100,
                      "BillableEmpCode": "DBE", "BillableHours": 1 + i / 100,
                      "SequenceNumber": seq, "TransactionDate": "2026-12-01",
                      "Unassigned2": "+++"})
        descs.append({"SequenceNumber": seq, "SequenceSuffix": "0",
                      "Description": "Generated transaction %d" % (i + 1)})
    return batch, descs


class KillTest(OfficeTest):
    """SIGKILL in the middle of a run, then the next import continues it."""

    COUNT = 300
    SEEDS = (1, 2, 3, 4)

    def prepare(self, office):
        batch, descs = generated_batch(self.COUNT)
        office.load("REMOTE/TRIN77.RME", "RemBatch", batch)
        office.load("REMOTE/DESC77.RME", "RemBatchD", descs)
        return {round(r["ActualHours"], 2) for r in batch}

    def test_continuing_posts_every_transaction_exactly_once(self):
        for seed in self.SEEDS:
            with self.subTest(seed=seed):
                office = Office("kill-%d" % seed)
                self.addCleanup(office.remove)
                expected = self.prepare(office)
                target = random.Random(seed).randint(5, self.COUNT * 3 // 4)
                proc = office.start("C:\\REMOTE\\TRIN77.RME")
                killed_at = self.kill_after(office, proc, target)
                self.assertIsNotNone(killed_at, "the import ended before it could be killed")

                # Without an answer the interrupted import is neither continued nor dropped.
                held = office.count("MFW/DATA/Trin01.s")
                out = office.run("C:\\REMOTE\\TRIN77.RME")
                self.assertExit(out, 1)
                self.assertIn("[question] The processing of your last remote file was "
                              "interrupted!", out.stderr)
                self.assertIn("[answer] Cancel\n", out.stderr)
                self.assertEqual(office.count("MFW/DATA/Trin01.s"), held)

                out = office.run("--interrupted", "yes", "C:\\REMOTE\\TRIN77.RME")
                self.assertExit(out, 0)
                posted = [round(r["AUnits"], 2) for r in office.dump("MFW/DATA/Trin01.s", "Batch")]
                rejected = [round(r["ActualHours"], 2)
                            for r in office.dump("MFW/DATA/TRIN77.R01", "RemBatch")]
                both = posted + rejected
                self.assertEqual(len(both), len(set(both)), "a transaction was written twice")
                self.assertEqual(set(both), expected)
                self.assertEqual(len(rejected), sum(1 for i in range(self.COUNT) if i % 7 == 3))
                descriptions = office.dump("MFW/DATA/Desc01.s", "TrDesc")
                self.assertEqual(sum(1 for d in descriptions
                                     if d["Description"].startswith("Generated")), len(posted))
                self.assertFalse(office.exists("REMOTE/TRIN77.RME"))
                self.assertTrue(office.exists("REMOTE/TRIN77.001"))
                for folder in ("REMOTE",) if office.database else ("MFW/DATA", "REMOTE"):
                    for name in sorted(os.listdir(office.c(folder))):
                        path = os.path.join(office.c(folder), name)
                        if os.path.isfile(path) and name.upper() not in ("REMIDS", "RMCONIDS"):
                            office.mfrec("stat", path)  # every data file opens
                if office.database:
                    for rel in ("Trin01.s", "Desc01.s", "TRIN77.R01", "Desc77.R01",
                                "Upfold/Journal01.jnl"):
                        office.mfrec("stat", office.file("MFW/DATA/" + rel))

    def test_killed_after_its_last_record_the_run_is_finished_on_continuing(self):
        office = Office("kill-last")
        self.addCleanup(office.remove)
        expected = self.prepare(office)
        rejects = sum(1 for i in range(self.COUNT) if i % 7 == 3)
        proc = office.start("C:\\REMOTE\\TRIN77.RME")
        # The rejected clients come last: once the reject file holds them all, the last group is
        # marked in the journal within moments, and the renaming waits a second and a half for
        # the files to be let go: half a second later every record is done and none renamed.
        killed_at = self.kill_after(office, proc, rejects, "MFW/DATA/TRIN77.R01", settle=0.5)
        self.assertIsNotNone(killed_at, "the import ended before it could be killed")
        self.assertTrue(office.exists("REMOTE/TRIN77.RME"))

        out = office.run("--interrupted", "yes", "C:\\REMOTE\\TRIN77.RME")
        self.assertExit(out, 0)
        done = re.search(r"\n(\d+) of (\d+) records were processed", out.stderr)
        self.assertIsNotNone(done, out.stderr)
        self.assertEqual(done.group(2), str(self.COUNT))
        self.assertEqual(done.group(1), str(self.COUNT), "the question shows what the run did")
        posted = [round(r["AUnits"], 2) for r in office.dump("MFW/DATA/Trin01.s", "Batch")]
        rejected = [round(r["ActualHours"], 2)
                    for r in office.dump("MFW/DATA/TRIN77.R01", "RemBatch")]
        self.assertEqual(len(posted + rejected), len(set(posted + rejected)))
        self.assertEqual(set(posted + rejected), expected)
        self.assertEqual(len(rejected), rejects)
        self.assertFalse(office.exists("REMOTE/TRIN77.RME"))
        self.assertTrue(office.exists("REMOTE/TRIN77.001"))
        self.assertEqual(tsv(out.stdout)["results"][1],
                         ["C:\\REMOTE\\TRIN77.RME", str(self.COUNT), str(rejects),
                          DATA + "\\TRIN77.R01", "C:\\REMOTE\\TRIN77.001"])
        with open(office.c(REPORT), encoding="cp1252") as f:
            self.assertEqual(f.read().count("*Reject reason:"), rejects)

    @staticmethod
    def kill_after(office, proc, target, rel="MFW/DATA/Trin01.s", settle=0.0):
        """Kills the import once the file (the host batch unless told) holds `target` records;
        the records it held then, or None when the import ended first. The import is stopped
        while the file is counted, so that it cannot run to its end between two looks however
        long a count takes (a new connection to the server on a database drive). With `settle`
        it runs that many seconds more before it is killed, to finish what follows the write."""
        deadline = time.monotonic() + 60
        try:
            while time.monotonic() < deadline:
                if proc.poll() is not None:
                    return None
                proc.send_signal(signal.SIGSTOP)
                try:
                    held = office.count_unopened(rel)
                except (AssertionError, AttributeError):
                    held = 0  # not made yet, or busy
                if held >= target:
                    if settle:
                        proc.send_signal(signal.SIGCONT)
                        time.sleep(settle)
                        if proc.poll() is not None:
                            return None
                    proc.send_signal(signal.SIGKILL)
                    proc.wait()
                    return held
                proc.send_signal(signal.SIGCONT)
                time.sleep(0.002)
            return None
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()


class DatabaseDriveTest(unittest.TestCase):
    """The demo office with its data folder on a database drive imports as it does in a folder:
    the same results and warnings, reject files, host batch, reject report and history."""

    BATCHES = ("C:\\REMOTE\\TRIN12.RME", "C:\\REMOTE\\TRIN23.RME", "C:\\REMOTE\\TRIN34.RME")

    def setUp(self):
        if not ON_DATABASE:
            self.skipTest("runs with UPFOLD_E2E_BACKEND=database")

    def test_the_demo_office_imports_as_in_a_folder(self):
        folder = Office("demo-in-a-folder", database=False)
        self.addCleanup(folder.remove)
        database = Office("demo-on-a-database")
        self.addCleanup(database.remove)
        outs = run_all([(folder, self.BATCHES), (database, self.BATCHES)])
        for out in outs:
            self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(outs[1].stderr, outs[0].stderr)
        # Only the data folder's drive tells them apart.
        self.assertEqual(outs[1].stdout, outs[0].stdout.replace("C:\\MFW\\DATA", DATA))
        self.assertEqual(tsv(outs[1].stdout)["results"][3][2:4], ["15", DATA + "\\TRIN34.R01"])
        for rel, layout in (("Trin01.s", "Batch"), ("Desc01.s", "TrDesc"),
                            ("TRIN12.R01", "RemBatch"), ("Desc12.R01", "RemBatchD"),
                            ("TRIN23.R01", "RemBatch"), ("TRIN34.R01", "RemBatch"),
                            ("Desc34.R01", "RemBatchD")):
            rows = database.dump("MFW/DATA/" + rel, layout)
            self.assertEqual(rows, folder.dump("MFW/DATA/" + rel, layout), rel)
            self.assertTrue(rows, rel)
        self.assertFalse(os.path.exists(database.c("MFW/DATA")), "no host folder stands in")
        stamp = re.compile(r"\d+/\d+/\d{4} at \d+:\d\d:\d\d [AP]M")
        reports = []
        for office in (folder, database):
            with open(office.c(REPORT), encoding="cp1252") as f:
                reports.append(stamp.sub("<time>", f.read()))
        self.assertEqual(reports[1], reports[0].replace("C:\\MFW\\DATA", DATA))
        self.assertEqual(reports[1].count("*Reject reason:"), 19)
        # The history kept on the database drive reads back as the folder's.
        histories = [tsv(office.run("--history").stdout)["results"] for office in (folder, database)]
        for rows in histories:
            for row in rows[1:]:
                row[2] = "<time>"
        self.assertEqual(histories[1], histories[0])
        self.assertEqual(len(histories[1]), 4)

    def test_the_validation_package_holds_the_files_of_a_folder(self):
        """The archiver of "Zip the validation files" packs the master files of a database
        drive as data files of a folder: the same names, definitions and records."""
        layouts = {"YEmpl.lf": "EMP", "YEmrt.lf": "EMPRATES", "YGrate.lf": "Grates",
                   "YTable.lf": "SIMPLECD", "FSplit.lf": "FeeSplit", "Sysop.lc": "Sysop1",
                   "YClient.lf": "Clients", "YCase.lf": "YCase"}
        members = []
        for name, data in (("zip-in-a-folder", "C:\\MFW\\DATA"),
                           ("zip-on-a-database", "M:\\MFW\\DATA")):
            office = Office(name, database=False)
            self.addCleanup(office.remove)
            # The list file as the dialog writes it, in the data folder it names.
            with open(office.c("MFW/DATA/remlist.01"), "w", encoding="cp1252") as f:
                f.write("".join(data + "\\" + n + "\r\n" for n in layouts))
            if data.startswith("M:"):
                office.move_data_to_database(name.replace("-", "_"))
            os.makedirs(office.c("TRANSFER"), exist_ok=True)
            out = subprocess.run([office.c("MFW/pkzip25"), "-add", "-span",
                                  "C:\\TRANSFER\\Remmast.zip", "@" + data + "\\Remlist.01"],
                                 capture_output=True, text=True, env=office.env(), timeout=60)
            self.assertEqual(out.returncode, 0, out.stderr)
            unpacked = office.c("UNPACKED")
            subprocess.run(["unzip", "-q", office.c("TRANSFER/Remmast.zip"), "-d", unpacked],
                           check=True)
            self.assertEqual(sorted(os.listdir(unpacked)), sorted(layouts))
            member = {}
            for n, layout in layouts.items():
                path = os.path.join(unpacked, n)
                member[n] = (office.mfrec("stat", path).replace(path, n),
                             office.mfrec("dump", path, layout))
                self.assertTrue(member[n][1], n)
            members.append(member)
        self.assertEqual(members[1], members[0])
        # The archive itself cannot be kept on a database drive: the archiver says why.
        out = subprocess.run([office.c("MFW/pkzip25"), "-add", "-span", "M:\\Remmast.zip",
                              "@M:\\MFW\\DATA\\Remlist.01"], capture_output=True, text=True,
                             env=office.env(), timeout=60)
        self.assertEqual(out.returncode, 1)
        self.assertIn("M:\\Remmast.zip: The drive is a database drive", out.stderr)


class LockTest(OfficeTest):
    """One import at a time per office: the second is turned away, whoever it is."""

    RUNNING = re.compile(r"^\[information\] An import is already running on this office "
                         r"\(workstation 01, since \d\d:\d\d\)\.\n$")
    BATCHES = ("C:\\REMOTE\\TRIN12.RME", "C:\\REMOTE\\TRIN23.RME", "C:\\REMOTE\\TRIN34.RME")

    def lock_holder(self, office):
        try:
            with open(office.c("MFW/DATA/Upfold/import.lock"), encoding="utf-8") as f:
                return json.loads(f.read())
        except (OSError, ValueError):
            return None

    def test_two_imports_started_at_once_import_once(self):
        o = self.office
        clean = Office("two-at-once-clean")
        self.addCleanup(clean.remove)
        outs = run_all([(o, self.BATCHES), (o, self.BATCHES), (clean, self.BATCHES)])
        self.assertExit(outs[2], 0)
        statuses = sorted(out.returncode for out in outs[:2])
        self.assertEqual(statuses, [0, 1], [out.stderr for out in outs[:2]])
        winner, loser = (outs[0], outs[1]) if outs[0].returncode == 0 else (outs[1], outs[0])
        # The other import says so and nothing else: no question about an interrupted run.
        self.assertRegex(loser.stderr, self.RUNNING)
        self.assertEqual(loser.stdout, "")
        self.assertEqual(tsv(winner.stdout)["results"], tsv(outs[2].stdout)["results"])
        self.assertNotIn("Not renamed", winner.stdout)
        # The host batch is the clean import's, record for record.
        for rel, layout in (("MFW/DATA/Trin01.s", "Batch"), ("MFW/DATA/Desc01.s", "TrDesc")):
            self.assertEqual(o.dump(rel, layout), clean.dump(rel, layout), rel)

    def test_the_lock_is_held_while_the_run_works_and_free_once_it_is_killed(self):
        o = self.office
        batch, descs = generated_batch(KillTest.COUNT)
        o.load("REMOTE/TRIN77.RME", "RemBatch", batch)
        o.load("REMOTE/DESC77.RME", "RemBatchD", descs)
        proc = o.start("C:\\REMOTE\\TRIN77.RME")
        try:
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and proc.poll() is None:
                holder = self.lock_holder(o)
                if holder and holder.get("pid") == proc.pid and o.exists("MFW/DATA/Trin01.s") \
                        and o.count("MFW/DATA/Trin01.s") >= 5:
                    break
                time.sleep(0.005)
            self.assertIsNone(proc.poll(), "the import ended before it could be examined")
            self.assertEqual((holder["workstation"], holder["pid"]), ("01", proc.pid))
            out = o.run("--interrupted", "yes", "C:\\REMOTE\\TRIN77.RME")
            self.assertIsNone(proc.poll(), "the import ended while the second one was refused")
            self.assertExit(out, 1)
            self.assertRegex(out.stderr, self.RUNNING)
        finally:
            proc.send_signal(signal.SIGKILL)
            proc.wait()
        # The kernel let go of the killed run's lock: the next import continues it.
        out = o.run("--interrupted", "yes", "C:\\REMOTE\\TRIN77.RME")
        self.assertExit(out, 0)
        self.assertNotIn("already running", out.stderr)
        self.assertIn("[question] The processing of your last remote file was interrupted!",
                      out.stderr)
        posted = [round(r["AUnits"], 2) for r in o.dump("MFW/DATA/Trin01.s", "Batch")]
        rejected = [round(r["ActualHours"], 2) for r in o.dump("MFW/DATA/TRIN77.R01", "RemBatch")]
        self.assertEqual(len(posted + rejected), len(set(posted + rejected)))
        self.assertEqual(set(posted + rejected), {round(r["ActualHours"], 2) for r in batch})


class ReportFailureTest(OfficeTest):
    def test_a_reject_report_cut_short_fails_the_run(self):
        o = self.office
        os.symlink("/dev/full", o.c("TRANSFER/REJECTS.TXT"))  # every write: disk full
        out = o.run("--report-file", "C:\\TRANSFER\\REJECTS.TXT", "C:\\REMOTE\\TRIN23.RME")
        self.assertExit(out, 1)
        self.assertIn("[error] Marrowfield was unable to complete printing the Remote Processing "
                      "Reject report.\n\nThe following error was encountered:\n\nThere is not "
                      "enough space on the disk.\n", out.stderr)
        self.assertFalse(o.exists("REMOTE/TRIN23.RME"))  # the import itself went through
        with open(o.c("MFW/DATA/Upfold/imports.log"), encoding="utf-8") as f:
            last = json.loads(f.read().splitlines()[-1])
        self.assertEqual((last["outcome"], last["message"]),
                         ("failed", "The reject report could not be completed."))


if __name__ == "__main__":
    unittest.main()
