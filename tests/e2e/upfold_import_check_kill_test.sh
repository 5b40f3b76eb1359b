#!/usr/bin/env bash
# upfold-import --check killed at random records: the office is unchanged and the next import
# does not ask about an interrupted run.
exec python3 "$(dirname "$0")/upfold_import_check_test.py" CheckKillTest
