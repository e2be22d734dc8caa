#pragma once
#include "core/json/json_view.h"

#include <QString>

namespace orv {

// The summary object of the service, read strictly: "date", "net",
// "entry_count" and "free_visits" are required; the four amounts are 0 when
// missing or null. A wrong type anywhere throws JsonFormatError.
struct PaymentSummaryModel {
    QString date;
    qint64 cashCollected = 0;
    qint64 cardCollected = 0;
    qint64 cashRefunded = 0;
    qint64 cardRefunded = 0;
    qint64 net = 0;
    qint64 entryCount = 0;
    qint64 freeVisits = 0;

    static PaymentSummaryModel fromJson(const JsonView& json);
    static PaymentSummaryModel fromJson(const Json& json) { return fromJson(JsonView(json)); }

    friend bool operator==(const PaymentSummaryModel&, const PaymentSummaryModel&) = default;
};

} // namespace orv
