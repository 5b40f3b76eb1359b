#!/usr/bin/env bash
# The demo installation, built with the built mfrec and checked with mfrec stat and dump; with
# --database on a database of the test run's cluster (UPFOLD_TEST_DATABASE).
exec python3 "$(dirname "$0")/demo_install_test.py"
