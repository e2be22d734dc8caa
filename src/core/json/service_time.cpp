/*
 * Turns the service's time texts into instants and back. One parser does the matching and the
 * arithmetic at microsecond precision; the QDateTime variants cut its result to milliseconds, and
 * the JsonView readers add the errors that carry a field's path.
 */
#include "core/json/service_time.h"

#include <QRegularExpression>

namespace orv {

DateTimeFormatError::DateTimeFormatError(const QString& path, const QString& text)
    : JsonFormatError(path, QStringLiteral("not a date-time: ") + text)
{
}

std::optional<WireInstant> parseServiceInstant(QStringView text)
{
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone, 9 its sign,
    // 10 and 11 its hours and minutes. A zone is accepted just after a time.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-?(\\d\\d)-?(\\d\\d)"
        "(?:[ Tt](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const auto m = form.match(text.trimmed().toString());
    if (!m.hasMatch())
        return std::nullopt;
    // Groups that took no part read as 0, which makes a date alone midnight and "08" mean
    // 08:00:00.
    const auto number = [&](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // The pattern checks digits, not ranges; this refuses 30 February or hour 24.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (!m.capturedView(9).isEmpty()) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 18 || minutes >= 60)
            return std::nullopt;
        // Local time is ahead of UTC for "+", so the offset is subtracted below: 08:30+03:00 gives
        // 10800 s and 05:30 UTC.
        offsetSeconds = (hours * 60 + minutes) * 60 * (m.capturedView(9) == u"-" ? -1 : 1);
    }
    qint64 micros = 0;
    // The digits are a fraction, so they are padded on the right: "5" is 500000 microseconds and
    // "1234567" is cut to 123456.
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        micros = QString(fraction.left(6)).leftJustified(6, u'0').toLongLong();
    const qint64 seconds = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - offsetSeconds;
    return WireInstant(std::chrono::seconds(seconds) + std::chrono::microseconds(micros));
}

std::optional<QDateTime> parseServiceTime(QStringView text)
{
    const auto instant = parseServiceInstant(text);
    if (!instant)
        return std::nullopt;
    // Floor rounds toward the past on both sides of 1970: -1500 microseconds becomes -2 ms, where
    // a plain division would give -1.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(instant->time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

std::optional<QDateTime> parseServiceTime(const std::optional<QString>& text)
{
    return text ? parseServiceTime(QStringView(*text)) : std::nullopt;
}

QDateTime readServiceTime(const JsonView& value)
{
    // Throws by itself for missing, null or non-text values, so the check below concerns the
    // text's form.
    const QString text = value.string();
    auto parsed = parseServiceTime(QStringView(text));
    if (!parsed)
        throw DateTimeFormatError(value.path(), text);
    return *parsed;
}

std::optional<QDateTime> readOptServiceTime(const JsonView& value)
{
    if (value.isNull())
        return std::nullopt;
    return readServiceTime(value);
}

QString toServiceTime(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

} // namespace orv
