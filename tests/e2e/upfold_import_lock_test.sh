#!/usr/bin/env bash
# Two upfold-import runs on one office: one imports, the other is turned away and exits 1; the
# lock is held while a run works and free once it is killed. A reject report cut short fails
# the run.
exec python3 "$(dirname "$0")/upfold_import_e2e_test.py" LockTest ReportFailureTest
