#pragma once
#include <QtGlobal>

namespace orv {

// The clinic's money of one day as the service totals it: amounts in whole
// IQD, the two counts in visits.
struct PaymentSummary {
    qint64 cashCollected = 0;
    qint64 cardCollected = 0;
    qint64 cashRefunded = 0;
    qint64 cardRefunded = 0;
    qint64 net = 0;
    qint64 entryCount = 0;
    qint64 freeVisits = 0;

    friend bool operator==(const PaymentSummary&, const PaymentSummary&) = default;
};

} // namespace orv
