#pragma once

#include "model/Status.h"

#include <QTest>

namespace testsupport {

// The status of an outcome: a Status itself, or the one a result (AddResult, AddressResult)
// carries.
inline const linkbar::Status& statusOf(const linkbar::Status& status)
{
    return status;
}
template <class Result> const linkbar::Status& statusOf(const Result& result)
{
    return result.status;
}

} // namespace testsupport

// QVERIFY for an operation's outcome: passes when it succeeded, and a failure shows the status
// message beside the expression (where QVERIFY(x.ok()) shows only "returned FALSE").
#define QVERIFY_OK(expression)                                                                     \
    do {                                                                                           \
        const auto& verifyOkResult = (expression);                                                 \
        const linkbar::Status& verifyOkStatus = testsupport::statusOf(verifyOkResult);             \
        if (!QTest::qVerify(verifyOkStatus.ok(), #expression,                                      \
                            qPrintable(verifyOkStatus.message()), __FILE__, __LINE__))             \
            return;                                                                                \
    } while (false)
