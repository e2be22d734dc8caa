/*
 * Converts the delivery choice to and from its stored text; an older "qr" reads as printedQr and
 * is written back as "printedQr" at the next save.
 */
#include "features/referrals/domain/entities/referral_delivery.h"

namespace orv {

ReferralDelivery ReferralDeliveryStorage::fromStorage(const std::optional<QString>& stored)
{
    if (stored && (*stored == u"printedQr" || *stored == u"qr" || *stored == u"link"))
        return ReferralDelivery::printedQr;
    return ReferralDelivery::whatsapp;
}

QString ReferralDeliveryStorage::toStorage(ReferralDelivery delivery)
{
    return delivery == ReferralDelivery::printedQr ? QStringLiteral("printedQr") : QStringLiteral("whatsapp");
}

} // namespace orv
