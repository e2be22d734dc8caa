#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace orv {

class AppLocalizations;

// "Just now", minutes, hours or days ago, or the date from the seventh day;
// whole units cut toward zero, a time ahead of now is "Just now". Both times
// local.
QString formatRelativeTime(const QLocale& locale, const AppLocalizations& l, const QDateTime& time,
                           const QDateTime& now);

} // namespace orv
