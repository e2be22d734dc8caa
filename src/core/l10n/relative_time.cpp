/*
 * Describes how long ago a time was, moving to the next larger unit as each limit is reached and
 * to a date after that. Whole units are cut down at each step, so 119 seconds is one minute and 6
 * days 23 hours is six days.
 */
#include "core/l10n/relative_time.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"

namespace orv {

QString formatRelativeTime(const QLocale& locale, const AppLocalizations& l, const QDateTime& time,
                           const QDateTime& now)
{
    const qint64 seconds = time.secsTo(now);
    // The difference is negative for a time ahead of now, so that case ends here too.
    if (seconds < 60)
        return l.notificationsTimeJustNow();
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return StringLocalization::toLocalized(l.notificationsTimeMinutesAgo(int(minutes)), locale);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return StringLocalization::toLocalized(l.notificationsTimeHoursAgo(int(hours)), locale);
    const qint64 days = hours / 24;
    if (days < 7)
        return StringLocalization::toLocalized(l.notificationsTimeDaysAgo(int(days)), locale);
    return DateTimeLocalization::toLocalized(time, locale, u"MMM d");
}

} // namespace orv
