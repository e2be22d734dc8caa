#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

namespace orv {

// Formats a date and time with a date pattern in the usual pattern letters
// (y, M, L, d, E, H, h, k, K, m, s, S, a; text in single quotes), or with one
// of the named skeletons, using the locale's month, day and AM/PM names and
// always ASCII digits.
QString formatDatePattern(QDate date, QTime time, const QLocale& locale, QStringView pattern);

} // namespace orv
