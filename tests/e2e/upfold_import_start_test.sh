#!/usr/bin/env bash
# upfold-import's start: without a registry file or data directory it refuses at once, and its
# standard error carries nothing but its own messages.
exec python3 "$(dirname "$0")/upfold_import_e2e_test.py" StartTest
