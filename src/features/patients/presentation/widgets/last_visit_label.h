#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

namespace orv {

class AppLocalizations;

// How long ago a last visit was, by whole calendar days from `today` to the
// visit's own date: "Today" (also for a date ahead), "Yesterday", then days,
// weeks of 7, months of 30 and years of 365. Digits are left to the caller.
QString lastVisitRelativeLabel(const AppLocalizations& l10n, const QDateTime& when, QDate today);

} // namespace orv
