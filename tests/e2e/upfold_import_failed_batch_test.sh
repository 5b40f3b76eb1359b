#!/usr/bin/env bash
# A batch that fails part way (a record lock, a full disk, a journal write failing), last in its
# run or followed by another: after the fault, importing what is left gives the clean import.
exec python3 "$(dirname "$0")/upfold_import_failed_batch_test.py" \
  FailedBatchTest.test_a_failed_batch_leaves_the_office_as_a_clean_import_would
