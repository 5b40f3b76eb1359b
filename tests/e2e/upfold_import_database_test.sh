#!/usr/bin/env bash
# upfold-import on an office whose data folder is on a database drive (the test run's cluster):
# the demo office imports as in a folder, and runs killed at random records are continued
# exactly once. The same tests as in a folder, with the data folder moved.
export UPFOLD_E2E_BACKEND=database
exec python3 "$(dirname "$0")/upfold_import_e2e_test.py" DatabaseDriveTest KillTest
