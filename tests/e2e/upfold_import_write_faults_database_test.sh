#!/usr/bin/env bash
# Each write of the import failing in turn with the office's data folder on a database drive:
# the data folder's writes refused by the server (full disk, I/O error, at the statement or at
# the commit), the renaming of a remote batch failed in the host's file system as in a folder.
export UPFOLD_E2E_BACKEND=database
exec python3 "$(dirname "$0")/upfold_import_failed_batch_test.py" \
  FailedBatchTest.test_each_write_of_the_import_failing_in_turn
