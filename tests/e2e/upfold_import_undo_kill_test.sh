#!/usr/bin/env bash
# upfold-import --undo killed at random points, then run again: the run ends wholly undone.
exec python3 "$(dirname "$0")/upfold_import_register_test.py" UndoKillTest
