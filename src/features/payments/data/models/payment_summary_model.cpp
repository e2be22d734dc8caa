/*
 * Builds a summary from the service's JSON object, throwing at the first field that breaks the
 * rules.
 */
#include "features/payments/data/models/payment_summary_model.h"

namespace orv {

PaymentSummaryModel PaymentSummaryModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    PaymentSummaryModel m;
    m.date = o["date"].string();
    m.cashCollected = o["cash_collected"].optInt64().value_or(0);
    m.cardCollected = o["card_collected"].optInt64().value_or(0);
    m.cashRefunded = o["cash_refunded"].optInt64().value_or(0);
    m.cardRefunded = o["card_refunded"].optInt64().value_or(0);
    // Taken as sent: it is neither worked out from the four amounts above nor checked against
    // them.
    m.net = o["net"].int64();
    m.entryCount = o["entry_count"].int64();
    m.freeVisits = o["free_visits"].int64();
    return m;
}

} // namespace orv
