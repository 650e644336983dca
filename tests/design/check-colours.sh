#!/usr/bin/env bash
# The colour check: the application's screens and the C++ that hands them colours pass it, and
# a small tree of literal colours (in QML and in a model's C++) fails it, naming each one and
# none of the palette's, a colour read from data or a fixed one that says why.
set -uo pipefail
cd "$(dirname "$0")/../.."
fixture=tests/design/colours-fixture
if ! scripts/check-qml-colours src; then
  echo "FAIL: colours of src/ made outside the palette (listed above)"
  exit 1
fi
got=$(scripts/check-qml-colours "$fixture" 2>&1)
status=$?
if [ "$status" -ne 1 ]; then
  echo "FAIL: the check ended with $status on $fixture, not 1"
  exit 1
fi
if ! diff -u "$fixture/expected.txt" <(printf '%s\n' "$got"); then
  echo "FAIL: the check named other colours than expected"
  exit 1
fi
echo "PASS"
