#!/usr/bin/env bash
# Each write of the import failing in turn (ENOSPC or EIO, through a preloaded library), then
# the rest imported with the fault gone: every transaction posted once, every file opens.
exec python3 "$(dirname "$0")/upfold_import_failed_batch_test.py" \
  FailedBatchTest.test_each_write_of_the_import_failing_in_turn
