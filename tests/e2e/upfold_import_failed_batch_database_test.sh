#!/usr/bin/env bash
# The failed batch rows with the office's data folder on a database drive (the test run's
# cluster): a record lock held there, and a full disk or a failing journal raised by the server.
export UPFOLD_E2E_BACKEND=database
exec python3 "$(dirname "$0")/upfold_import_failed_batch_test.py" \
  FailedBatchTest.test_a_failed_batch_leaves_the_office_as_a_clean_import_would
