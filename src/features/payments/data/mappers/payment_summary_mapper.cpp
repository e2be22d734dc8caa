/*
 * Copies a parsed summary into the domain entity, each amount and count unconverted, so domain and
 * page code need not know the JSON model.
 */
#include "features/payments/data/mappers/payment_summary_mapper.h"

namespace orv {

PaymentSummary PaymentSummaryModelMapper::toEntity(const PaymentSummaryModel& model)
{
    return PaymentSummary{
        .cashCollected = model.cashCollected,
        .cardCollected = model.cardCollected,
        .cashRefunded = model.cashRefunded,
        .cardRefunded = model.cardRefunded,
        .net = model.net,
        .entryCount = model.entryCount,
        .freeVisits = model.freeVisits,
    };
}

} // namespace orv
