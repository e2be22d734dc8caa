#pragma once
// Digits for display and input: Arabic shows Arabic-Indic digits wrapped in
// left-to-right marks so numbers keep their order inside right-to-left text;
// input accepts ASCII, Arabic-Indic and Persian digits everywhere. The
// language is always the view's locale, never a stored preference.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace orv {

// Arabic-Indic (U+0660..) and Persian (U+06F0..) digits become ASCII; every
// other code unit is kept, so the length never changes.
QString latinizeDigits(QStringView text);
// ASCII digits become Arabic-Indic; everything else is kept (Persian too).
QString arabicizeDigits(QStringView text);
// U+200E, the text, U+200E.
QString bidiIsolate(QStringView text);

namespace StringLocalization {
// Arabic: bidiIsolate(arabicizeDigits(text)); otherwise unchanged.
QString toLocalized(const QString& text, const QLocale& locale);
// A year-month-day text: Arabic reverses its "-"-separated parts and
// arabicizes the digits, without marks; otherwise unchanged.
QString toLocalizedDate(const QString& text, const QLocale& locale);
std::optional<qint64> toIntOrNull(QStringView text);
std::optional<double> toDoubleOrNull(QStringView text);
QString toLatinDigits(QStringView text);
} // namespace StringLocalization

// What stands between a number and the words beside it: " · " in English;
// in Arabic "، ", since a middle dot beside Arabic-Indic digits reads as the
// Arabic-Indic zero ("٥ · ذكر" as fifty).
QString numberSeparator(const QLocale& locale);

namespace NumLocalization {
// English decimal pattern in every language ("1,234,567.125", at most three
// fraction digits); Arabic then arabicizes and isolates it. The separators
// stay ASCII.
QString toLocalized(double number, const QLocale& locale);
QString toLocalized(qint64 number, const QLocale& locale);
inline QString toLocalized(int number, const QLocale& locale) { return toLocalized(qint64(number), locale); }
} // namespace NumLocalization

namespace DateTimeLocalization {
// The calendar day an instant falls on where the user is. Every day shown
// or printed is this one, whatever zone the value is held in.
QDate localDay(const QDateTime& instant);
// The instant in local time in a date pattern such as "d MMM yyyy",
// "d MMM • HH:mm" or the skeletons "yMMMd" and "MMMd", with month and day
// names of the locale's language; Arabic then arabicizes and isolates the
// result.
QString toLocalized(const QDateTime& time, const QLocale& locale, QStringView pattern);
QString toLocalized(QDate date, const QLocale& locale, QStringView pattern);
} // namespace DateTimeLocalization

} // namespace orv
