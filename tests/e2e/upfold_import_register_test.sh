#!/usr/bin/env bash
# The register of imported transactions (a batch imported again is caught) and undoing an
# import with upfold-import --undo.
exec python3 "$(dirname "$0")/upfold_import_register_test.py" RegisterTest UndoTest KilledRegisterWriteTest
