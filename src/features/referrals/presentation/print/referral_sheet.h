#pragma once
#include "core/error/result.h"
#include "core/print/paper_size.h"
#include "core/print/sheet_identity.h"
#include "core/print/sheet_model.h"
#include "features/patients/domain/entities/referral.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

namespace orv {

// What the printed referral is built from, in the order the print action
// hands it over.
struct ReferralSheetInput {
    QByteArray brandLogoSvg;
    QString clinicName;
    QDateTime createdAt;
    std::optional<QString> doctorName;
    std::optional<QDateTime> expiresAt;
    PageFormat format;
    std::optional<SheetIdentity> identity;
    std::optional<QString> letter;
    std::optional<int> patientAge;
    bool patientAgeInMonths = false;
    std::optional<QString> patientGender;
    QString patientName;
    QString referredTo;
    ReferralUrgency urgency = ReferralUrgency::normal;
    QString viewUrl;
};

struct ReferralUrgencyColors {
    QColor background;
    QColor text;
};
ReferralUrgencyColors referralUrgencyColors(ReferralUrgency urgency);

// The local calendar day of a held time as year-month-day in Latin digits:
// a referral made at 00:30 in Baghdad is dated that day, not the UTC one.
QString referralSheetDate(const QDateTime& time);

// The line under the patient's name: the age text and the gender word
// joined by " · ", each only when known; none when neither is.
std::optional<QString> referralPatientMetaLine(std::optional<int> age, bool inMonths,
                                               const std::optional<QString>& gender);

// The sheet the patient carries to the receiving doctor, laid out for the
// input's page format: always Arabic and right to left. The emoji font is
// asked for only when a printed text (a name, the letter or the doctor's
// lines) holds an emoji.
// Font and layout failures are the result.
Result<SheetModel> referralSheet(const ReferralSheetInput& input, const std::function<Result<QFont>()>& emojiFont);
Result<SheetModel> referralSheet(const ReferralSheetInput& input);

// The same sheet as PDF bytes.
Result<QByteArray> buildReferralPdf(const ReferralSheetInput& input);

} // namespace orv
