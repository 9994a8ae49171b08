#pragma once

#include <QTest>

// QVERIFY, QVERIFY2, QCOMPARE and QFAIL for helpers of test functions. QtTest's own
// macros return nothing, so inside a helper they end only the helper and the
// test goes on. A helper that checks returns [[nodiscard]] bool, checks with
// these (the failure is recorded with the helper's line) and is called as
// QVERIFY(Helper(...)), which ends the test function at the call.
#define HELPER_VERIFY(statement)                                                                                       \
    do {                                                                                                               \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__))                         \
            return false;                                                                                              \
    } while (false)

#define HELPER_VERIFY2(statement, description)                                                                         \
    do {                                                                                                               \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, static_cast<const char*>(description), __FILE__, \
                            __LINE__))                                                                                 \
            return false;                                                                                              \
    } while (false)

#define HELPER_COMPARE(actual, expected)                                                                               \
    do {                                                                                                               \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__))                                \
            return false;                                                                                              \
    } while (false)

#define HELPER_FAIL(message)                                                                                           \
    do {                                                                                                               \
        QTest::qFail(static_cast<const char*>(message), __FILE__, __LINE__);                                           \
        return false;                                                                                                  \
    } while (false)
