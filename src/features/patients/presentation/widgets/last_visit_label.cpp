/*
 * Turns the whole days between a visit and today into one localized phrase. The limits are tested
 * in rising order and the divisions drop the remainder, so 13 days give 1 week and 29 give 4.
 */
#include "features/patients/presentation/widgets/last_visit_label.h"

#include "core/l10n/digit_localization.h"
#include "core/l10n/app_localizations.h"

namespace orv {

QString lastVisitRelativeLabel(const AppLocalizations& l10n, const QDateTime& when, QDate today)
{
    const qint64 n = DateTimeLocalization::localDay(when).daysTo(today);
    if (n < 1)
        return l10n.patientsLastVisitToday();
    if (n == 1)
        return l10n.patientsLastVisitYesterday();
    if (n < 7)
        return l10n.patientsLastVisitDays(int(n));
    if (n < 30)
        return l10n.patientsLastVisitWeeks(int(n / 7));
    if (n < 365)
        return l10n.patientsLastVisitMonths(int(n / 30));
    return l10n.patientsLastVisitYears(int(n / 365));
}

} // namespace orv
