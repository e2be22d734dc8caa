/*
 * Converts digits between ASCII, Arabic-Indic and Persian and formats numbers and dates for
 * display. Display text is first built with ASCII digits and separators; for an Arabic locale the
 * digits are then swapped and, except in toLocalizedDate, the result is wrapped in marks. Input
 * goes the other way: digits become ASCII before parsing.
 */
#include "core/l10n/digit_localization.h"

#include "core/l10n/date_pattern.h"

#include <algorithm>
#include <cmath>

namespace orv {
namespace {

// Each digit set is ten consecutive code points, so a digit converts by its distance from its
// zero.
constexpr char16_t kLeftToRightMark = 0x200E;
constexpr char16_t kArabicIndicZero = 0x0660;
constexpr char16_t kPersianZero = 0x06F0;

bool isArabic(const QLocale& locale)
{
    return locale.language() == QLocale::Arabic;
}

// Puts a comma wherever the digits left are a multiple of three: "1234567" gets one with six left
// and one with three, giving "1,234,567". Pass digits without a sign, since "-123" would become
// "-,123".
QString grouped(const QString& digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

QString localizedNumber(const QString& formatted, const QLocale& locale)
{
    return isArabic(locale) ? bidiIsolate(arabicizeDigits(formatted)) : formatted;
}

} // namespace

QString latinizeDigits(QStringView text)
{
    // The buffer starts uninitialized, so every branch of the loop must write its position.
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= kArabicIndicZero && c <= kArabicIndicZero + 9)
            out[i] = QChar(u'0' + (c - kArabicIndicZero));
        else if (c >= kPersianZero && c <= kPersianZero + 9)
            out[i] = QChar(u'0' + (c - kPersianZero));
        else
            out[i] = text[i];
    }
    return out;
}

QString arabicizeDigits(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        out[i] = c >= u'0' && c <= u'9' ? QChar(kArabicIndicZero + (c - u'0')) : text[i];
    }
    return out;
}

QString bidiIsolate(QStringView text)
{
    return QChar(kLeftToRightMark) + text.toString() + QChar(kLeftToRightMark);
}

QString numberSeparator(const QLocale& locale)
{
    return isArabic(locale) ? QStringLiteral("\u060C ") : QStringLiteral(" \u00B7 ");
}

namespace StringLocalization {

QString toLocalized(const QString& text, const QLocale& locale)
{
    return isArabic(locale) ? bidiIsolate(arabicizeDigits(text)) : text;
}

QString toLocalizedDate(const QString& text, const QLocale& locale)
{
    if (!isArabic(locale))
        return text;
    // "2025-03-01" becomes the parts 01, 03, 2025, joined again with "-".
    QStringList parts = text.split(QLatin1Char('-'));
    std::reverse(parts.begin(), parts.end());
    return arabicizeDigits(parts.join(QLatin1Char('-')));
}

std::optional<qint64> toIntOrNull(QStringView text)
{
    bool ok = false;
    // Base 10 is fixed, so "010" is ten and "0x1F" is refused. Empty text and values beyond 64
    // bits give nullopt as well.
    const qint64 value = latinizeDigits(text).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> toDoubleOrNull(QStringView text)
{
    bool ok = false;
    // QString reads numbers by C locale rules whatever the interface language: the decimal point
    // is ".", and the Arabic decimal separator is refused because just digits were converted.
    const double value = latinizeDigits(text).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString toLatinDigits(QStringView text)
{
    return latinizeDigits(text);
}

} // namespace StringLocalization

namespace NumLocalization {

QString toLocalized(qint64 number, const QLocale& locale)
{
    // The sign is removed in unsigned arithmetic because the lowest qint64 has no positive
    // counterpart; negating it as signed would overflow.
    const QString digits = QString::number(number < 0 ? -static_cast<quint64>(number) : static_cast<quint64>(number));
    return localizedNumber((number < 0 ? QStringLiteral("-") : QString()) + grouped(digits), locale);
}

QString toLocalized(double number, const QLocale& locale)
{
    // NaN and infinity have no decimal point, so they must leave before the splitting below.
    if (std::isnan(number))
        return localizedNumber(QStringLiteral("NaN"), locale);
    if (std::isinf(number))
        return localizedNumber(number < 0 ? QStringLiteral("-\u221E") : QStringLiteral("\u221E"), locale);
    // "#,##0.###": three fraction digits at most, trailing zeros dropped.
    const QString fixed = QString::number(std::abs(number), 'f', 3);
    // Three decimals were asked for, so the point is present.
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString fraction = fixed.mid(point + 1);
    // 1234.5 arrives as "1234.500"; the fraction shrinks to "5" and the result is "1,234.5". A
    // whole number ends with an empty fraction and prints no point.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const QString whole = fixed.left(point);
    // The sign is decided after rounding, so -0.0004, which rounds to "0.000", shows as "0" and
    // not "-0".
    const bool negative = number < 0 && (whole != u"0" || !fraction.isEmpty());
    QString formatted = (negative ? QStringLiteral("-") : QString()) + grouped(whole);
    if (!fraction.isEmpty())
        formatted += QLatin1Char('.') + fraction;
    return localizedNumber(formatted, locale);
}

} // namespace NumLocalization

namespace DateTimeLocalization {

QDate localDay(const QDateTime& instant) { return instant.toLocalTime().date(); }

QString toLocalized(const QDateTime& time, const QLocale& locale, QStringView pattern)
{
    const QDateTime local = time.toLocalTime();
    const QString formatted = formatDatePattern(local.date(), local.time(), locale, pattern);
    // Runs over the finished text, so digits in the pattern's quoted text are converted too.
    return isArabic(locale) ? bidiIsolate(arabicizeDigits(formatted)) : formatted;
}

QString toLocalized(QDate date, const QLocale& locale, QStringView pattern)
{
    // This constructor takes the midnight as local time, so the conversion to local time in the
    // call leaves the day as it is.
    return toLocalized(QDateTime(date, QTime(0, 0)), locale, pattern);
}

} // namespace DateTimeLocalization

} // namespace orv
