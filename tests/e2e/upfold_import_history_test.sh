#!/usr/bin/env bash
# The import history after a failed, a checked, an interrupted and a continued run, and
# upfold-import --history.
exec python3 "$(dirname "$0")/upfold_import_check_test.py" HistoryTest
