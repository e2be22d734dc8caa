/*
 * Translates urgency and status between the service's texts and the enums, and makes a draft line
 * from a test. Unrecognised text becomes `unknown` instead of an error.
 */
#include "features/lab_referrals/domain/entities/lab_referral.h"

namespace orv {

QString labReferralUrgencyName(LabReferralUrgency urgency)
{
    switch (urgency) {
    case LabReferralUrgency::low:
        return QStringLiteral("low");
    case LabReferralUrgency::urgent:
        return QStringLiteral("urgent");
    case LabReferralUrgency::unknown:
        return QString();
    // Leaves the switch for the final return, which also gives an out-of-range value a name.
    case LabReferralUrgency::normal:
        break;
    }
    return QStringLiteral("normal");
}

LabReferralUrgency labReferralUrgencyFromApi(const QString& text)
{
    // Searches through labReferralUrgencyName, so the names are written in one place; a new
    // urgency must be added to this list as well.
    for (const auto urgency : {LabReferralUrgency::low, LabReferralUrgency::normal, LabReferralUrgency::urgent}) {
        if (labReferralUrgencyName(urgency) == text)
            return urgency;
    }
    return LabReferralUrgency::unknown;
}

LabReferralStatus labReferralStatusFromApi(const QString& text)
{
    if (text == u"viewed")
        return LabReferralStatus::viewed;
    if (text == u"results_added")
        return LabReferralStatus::resultsAdded;
    if (text == u"revoked")
        return LabReferralStatus::revoked;
    if (text == u"expired")
        return LabReferralStatus::expired;
    if (text == u"sent")
        return LabReferralStatus::sent;
    return LabReferralStatus::unknown;
}

LabReferralLineItem LabReferralLineItem::fromCatalogue(const LabTest& test)
{
    // The override name and notes stay unset, and the test's code is not carried over.
    LabReferralLineItem line;
    line.labTestId = test.id;
    line.testName = test.name;
    return line;
}

} // namespace orv
