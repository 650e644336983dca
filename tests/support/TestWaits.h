#pragma once

// Included ahead of every test file (tests/CMakeLists.txt). Tests run in parallel on a busy
// machine, where a step that takes milliseconds alone can take many seconds. A test waits for
// an event; the bound on that wait only guards against a hang and is never what a test measures.
// CTest's timeout ends a test that hangs past it anyway.

#include <QTest>

// A failing QTRY_* looks twice as long again to report the time it would have needed, so three
// times this stays within the test timeout.
inline constexpr int hangGuardMs = 60000;

// QTRY_* wait for their condition up to the guard above rather than Qt's five seconds.
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, hangGuardMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, hangGuardMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, hangGuardMs)
