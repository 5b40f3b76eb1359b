#!/usr/bin/env bash
# upfold-import --check on the demo office: nothing of the office changes, and the results and
# the reject report are those of the import that follows; progress shows on a terminal only.
exec python3 "$(dirname "$0")/upfold_import_check_test.py" CheckTest ProgressTest
