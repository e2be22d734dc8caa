#pragma once
#include <QString>

#include <optional>

namespace orv {

// How a referral reaches the patient besides the doctor's WhatsApp link:
// nothing more, or also a printed sheet with the link as a QR code. A local
// choice of the user; never sent.
enum class ReferralDelivery { whatsapp, printedQr };

namespace ReferralDeliveryStorage {
// "printedQr", and the older "qr" and "link", are printedQr; anything else,
// or nothing, is whatsapp. Case matters.
ReferralDelivery fromStorage(const std::optional<QString>& stored);
// "printedQr" or "whatsapp".
QString toStorage(ReferralDelivery delivery);
} // namespace ReferralDeliveryStorage

} // namespace orv
