/*
 * Converts between the service's time texts and QDateTime. All parsing ends in one pattern-based
 * parser; the wrappers differ in the zone they assume and in whether a bad text throws or gives
 * none.
 */
#include "features/patients/data/models/server_time.h"

#include "core/json/json_view.h"

#include <QRegularExpression>

namespace orv {

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    static const QRegularExpression form(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
        "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    const auto m = form.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    // Parts left out count as zero, so "T08" means 08:00:00.
    const auto number = [&](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    int ms = 0;
    // Padding then cutting gives exactly three digits: "5" becomes 500 ms, and "123456" becomes
    // 123 ms without rounding.
    if (const QStringView fraction = m.capturedView(7); !fraction.isEmpty())
        ms = QString(fraction.toString() + QStringLiteral("00")).left(3).toInt();
    const QTime time(number(4), number(5), number(6), ms);
    // The pattern checks digits only; this refuses month 13 or 30 February.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    if (m.capturedView(8).isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    int offsetSeconds = 0;
    if (!m.capturedView(9).isEmpty()) {
        const int hours = number(10);
        const int minutes = number(11);
        if (minutes >= 60)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (m.capturedView(9) == u"-" ? -1 : 1);
    }
    // The offset is subtracted to reach UTC: 08:30+03:00 has 10800 seconds and becomes 05:30.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

QDateTime parseServerDateTime(const QString& text, const QString& field)
{
    static const QRegularExpression zone(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"));
    // Without the added "Z" the parser would read the text as local time.
    const QString zoned = zone.match(text).hasMatch() ? text : text + u'Z';
    auto parsed = parseIsoDateTime(zoned);
    if (!parsed)
        throw JsonFormatError(field, QStringLiteral("not a time: ") + text);
    return *parsed;
}

std::optional<QDateTime> tryParseServerDateTime(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    try {
        // The field name can be empty because the exception is dropped below.
        return parseServerDateTime(*text, QString());
    } catch (const JsonFormatError&) {
        return std::nullopt;
    }
}

std::optional<QDateTime> parseLenientDateTime(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return parseIsoDateTime(*text);
}

QString toServerTime(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

} // namespace orv
