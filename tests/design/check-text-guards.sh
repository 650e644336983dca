#!/usr/bin/env bash
# The length-guard check: every editable field of the application passes it, and a small tree
# with unguarded fields fails it, naming each such field (and no guarded or read-only one).
set -uo pipefail
cd "$(dirname "$0")/../.."
fixture=tests/design/textguards-fixture
if ! scripts/check-qml-text-guards src; then
  echo "FAIL: editable fields of src/ without a TextLengthGuard (listed above)"
  exit 1
fi
got=$(scripts/check-qml-text-guards "$fixture")
status=$?
if [ "$status" -ne 1 ]; then
  echo "FAIL: the check ended with $status on $fixture, not 1"
  exit 1
fi
if ! diff -u "$fixture/expected.txt" <(printf '%s\n' "$got"); then
  echo "FAIL: the check named other fields than expected"
  exit 1
fi
echo "PASS"
